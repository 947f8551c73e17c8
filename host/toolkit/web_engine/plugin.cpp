#include "host/toolkit/web_engine/web_page.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace ui {
namespace {

class FilteredPage : public QWebEnginePage {
public:
    FilteredPage(NavigationFilter filter, QObject* parent) : QWebEnginePage(parent), filter_(std::move(filter)) {}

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
    explicit EngineView(const NavigationFilter& filter) { setPage(new FilteredPage(filter, this)); }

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
