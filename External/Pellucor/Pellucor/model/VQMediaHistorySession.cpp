#include "Pellucor/model/VQMediaHistorySession.h"

// The one home of the type information, so that casts across the framework's boundary find one type.
VQMediaHistorySession::~VQMediaHistorySession() = default;
