/*
 * Each handler appends a fixed word to the list in call order, ignores the touches and the event,
 * and does not call View's handler.
 */
#include "Support/TouchLog.h"

namespace qbtest {

void TouchLog::touchesBegan(const platform::TouchSet&, platform::Event&) { heard.push_back("began"); }
void TouchLog::touchesMoved(const platform::TouchSet&, platform::Event&) { heard.push_back("moved"); }
void TouchLog::touchesEnded(const platform::TouchSet&, platform::Event&) { heard.push_back("ended"); }
void TouchLog::touchesCancelled(const platform::TouchSet&, platform::Event&) { heard.push_back("cancelled"); }

}  // namespace qbtest
