// Shows one HTML file in the page view's plug-in and prints each navigation that the view asks about, which it
// refuses. It ends a second after the first one, by when the page has had every chance to load what it names, or
// after the time given. Usage: web_page_probe <plug-in> <page.html> <milliseconds>
#include "host/toolkit/web_engine/web_page.h"

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: web_page_probe <plug-in> <page.html> <milliseconds>\n");
        return 2;
    }
    // As the desktop program does, for the engine that its plug-in brings in.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QLibrary plugin(QString::fromLocal8Bit(argv[1]));
    const auto create = reinterpret_cast<ui::CreateWebPage>(plugin.resolve(ui::kWebPluginEntry));
    if (!create) {
        std::fprintf(stderr, "%s\n", qPrintable(plugin.errorString()));
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    ui::WebPage* page = create([&application](const QUrl& url) {
        std::printf("navigate %s\n", qPrintable(url.toString()));
        std::fflush(stdout);
        QTimer::singleShot(1000, &application, &QApplication::quit);
        return false;
    });
    page->Widget()->resize(400, 300);
    page->Widget()->show();
    page->SetHtml(QString::fromUtf8(file.readAll()), QUrl("http://192.168.1.50/"));
    QTimer::singleShot(std::atoi(argv[3]), &application, &QApplication::quit);
    const int result = application.exec();
    delete page;
    return result;
}
