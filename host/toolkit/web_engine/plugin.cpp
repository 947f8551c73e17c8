#include "host/toolkit/web_engine/web_page.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace ui {
namespace {

// A page that is shown here was made by the program under test. Whatever it names, an image, a script, a style
// sheet or a call of its own, must not reach the user's LAN, the internet or the PC's files: only the HTML that the
// view was given, and what it holds inline, is loaded.
class BlockEveryRequest : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        info.block(scheme != "data" && scheme != "about");
    }
};

// Off the record, so that nothing of a page is kept on disk either.
QWebEngineProfile* PrivateProfile(QObject* owner)
{
    auto* profile = new QWebEngineProfile(owner);
    profile->setUrlRequestInterceptor(new BlockEveryRequest(profile));
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    return profile;
}

class FilteredPage : public QWebEnginePage {
public:
    FilteredPage(NavigationFilter filter, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), filter_(std::move(filter))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
    {
        // What the program itself shows counts as typed.
        return type == NavigationTypeTyped || url.scheme() == "data" || filter_(url);
    }

private:
    NavigationFilter filter_;
};

class EngineView : public QWebEngineView, public WebPage {
public:
    explicit EngineView(const NavigationFilter& filter)
    {
        // The profile belongs to the page, so that the page goes first.
        QWebEngineProfile* profile = PrivateProfile(nullptr);
        auto* page = new FilteredPage(filter, profile, this);
        profile->setParent(page);
        setPage(page);
    }

    QWidget* Widget() override { return this; }
    void SetHtml(const QString& html, const QUrl& base) override { setHtml(html, base); }
    void Open(const QUrl& url) override { load(url); }
};

} // namespace
} // namespace ui

extern "C" Q_DECL_EXPORT ui::WebPage* quillon_create_web_page(const ui::NavigationFilter& filter)
{
    return new ui::EngineView(filter);
}
