#pragma once
#include "Platform/UI/HTMLTextView.h"
#include "Platform/UI/ViewController.h"

#include <string>

/// A screen that shows one of the program's own HTML pages (a file of the bundle, named without
/// its ".html"), scrolling, with its links opened in the desktop's browser. Main thread.
class QBTWebViewController : public platform::ViewController {
    QB_OBJECT(QBTWebViewController)
public:
    QBTWebViewController() = default;
    explicit QBTWebViewController(std::string fileName) : _fileName(std::move(fileName)) {}

    const std::string& fileName() const noexcept { return _fileName; }
    /// The page's view, made with the screen's view.
    platform::Ref<platform::HTMLTextView> webView();

    void loadView() override;

private:
    std::string _fileName;
};
