/*
 * Puts web content in a frame that is registered under the gadget's id. The page inside is made at
 * the first SetHtml or Open: by the browser engine's plugin where that can run and loads,
 * otherwise by a plain text browser. Both get the same navigation filter, which hands each address
 * to the caller's function as an encoded string.
 */
#include "host/toolkit/gadgets.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/registry.h"
#include "host/toolkit/web_engine/web_page.h"
#include "platform/folders.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <unistd.h>

namespace ui {
namespace {

// Shows simple HTML, without scripts or forms, where the browser engine cannot run.
class PlainView : public QTextBrowser, public WebPage {
public:
    explicit PlainView(const NavigationFilter& filter)
    {
        // The browser follows no link itself. A click only reports the address, made absolute
        // against the page's base, and the filter's answer is not used here.
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, [this, filter](const QUrl& url) { filter(base_.resolved(url)); });
    }

    QWidget* Widget() override { return this; }
    // Nothing is fetched: the view goes blank and the address becomes the base for relative links.
    void Open(const QUrl& url) override { SetHtml({}, url); }

    void SetHtml(const QString& html, const QUrl& base) override
    {
        base_ = base;
        setHtml(html);
    }

protected:
    // A page must not reach the PC's files.
    QVariant loadResource(int, const QUrl&) override { return QByteArray(); }

private:
    QUrl base_;
};

// The engine ends the whole process when it finds that it cannot put a root user's pages in its sandbox.
bool CanRunBrowserEngine()
{
    // For root, the variable only has to be set; its value is not looked at.
    return QGuiApplication::platformName() != "offscreen" &&
           (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
}

WebPage* CreatePage(const NavigationFilter& filter)
{
    if (CanRunBrowserEngine()) {
        // A QLibrary going out of scope does not unload its plugin, so the page's code stays in
        // memory. If the file or its entry point cannot be resolved, the result is null and the
        // plain view is used.
        QLibrary plugin(ToQt((platform::ProgramFolder() / kWebPluginName).string()));
        if (const auto create = reinterpret_cast<CreateWebPage>(plugin.resolve(kWebPluginEntry)))
            return create(filter);
    }
    return new PlainView(filter);
}

class WebFrame : public QFrame {
public:
    explicit WebFrame(NavigationFilter filter) : filter_(std::move(filter))
    {
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        (new QVBoxLayout(this))->setContentsMargins({});
    }

    WebPage& Page()
    {
        // Created late, so that a frame that never gets content does not load the engine.
        if (!page_) {
            page_ = CreatePage(filter_);
            // The layout makes the frame the widget's parent, so the widget is deleted with the
            // frame and page_ needs no delete.
            layout()->addWidget(page_->Widget());
        }
        return *page_;
    }

private:
    NavigationFilter filter_;
    WebPage* page_ = nullptr;
};

} // namespace

Item WebView::Create(std::function<bool(const std::string& url)> navigate) const
{
    return RegisterGadget(
        id, new WebFrame([navigate](const QUrl& url) { return navigate(FromQt(url.toString(QUrl::FullyEncoded))); }));
}

void WebView::SetHtml(std::string_view html, std::string_view base_url) const
{
    if (auto* frame = Find<WebFrame>(id))
        frame->Page().SetHtml(ToQt(html), QUrl(ToQt(base_url)));
}

void WebView::Open(std::string_view url) const
{
    if (auto* frame = Find<WebFrame>(id))
        frame->Page().Open(QUrl(ToQt(url)));
}

} // namespace ui
