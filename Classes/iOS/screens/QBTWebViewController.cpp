/*
 * Builds a screen whose whole view is one HTML page taken from the bundle by file name; `webView`
 * hands out that same view under its own type.
 */
#include "Classes/iOS/screens/QBTWebViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"

const platform::ClassInfo& QBTWebViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTWebViewController>("QBTWebViewController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTWebViewController);

platform::Ref<platform::HTMLTextView> QBTWebViewController::webView()
{
    return platform::dynamicRefCast<platform::HTMLTextView>(view());
}

void QBTWebViewController::loadView()
{
    auto page = platform::make<platform::HTMLTextView>(platform::Rect{0.0, 0.0, 400.0, 560.0});
    const std::optional<std::string> path = platform::Bundle::main().pathForResource(_fileName, "html");
    // The missing path is tested first, so it is never dereferenced. Either failure is only
    // logged, and the page view still becomes the screen's view.
    if (!path || !page->loadFile(*path)) platform::log("Warning: the page \"%@\" is not in the program's files", _fileName);
    setView(page);
}
