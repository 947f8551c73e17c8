// What shows a WebView's pages. The browser engine doubles the program's start-up time and memory, so its
// implementation is a plug-in, loaded when the first page is shown.
#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

namespace ui {

// False keeps the view where it is.
using NavigationFilter = std::function<bool(const QUrl&)>;

class WebPage {
public:
    virtual ~WebPage() = default;
    virtual QWidget* Widget() = 0; // owns this
    virtual void SetHtml(const QString& html, const QUrl& base) = 0;
    virtual void Open(const QUrl& url) = 0;
};

inline constexpr char kWebPluginName[] = "quillon_web_engine";
inline constexpr char kWebPluginEntry[] = "quillon_create_web_page";
using CreateWebPage = WebPage* (*)(const NavigationFilter&);

} // namespace ui
