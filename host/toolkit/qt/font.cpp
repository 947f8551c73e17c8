#include "host/toolkit/font.h"

#include "host/toolkit/qt/conversions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>

namespace ui {
namespace {

std::string InstalledOr(const char* name, const char* generic_name)
{
    return QFontDatabase::hasFamily(name) ? name : FromQt(QFontInfo(QFont(generic_name)).family());
}

} // namespace

std::string ResolveFontName(std::string_view name)
{
    static const std::string interface_family = InstalledOr(kInterfaceFontName, "sans-serif");
    static const std::string fixed_family = InstalledOr(kFixedFontName, "monospace");
    if (name == kInterfaceFontName)
        return interface_family;
    return name == kFixedFontName || name.empty() ? fixed_family : std::string(name);
}

Font ToolbarCaptionFont()
{
    // The toolbars' widths were chosen for the captions in the interface font. The sans fonts that stand in for it
    // set a good tenth wider, and a point less makes up for that.
    constexpr int kStandInSmaller = 1;
    const Font usual = InterfaceFont();
    return ResolveFontName(usual.name) == usual.name ? usual : InterfaceFont(usual.points - kStandInSmaller);
}

QFont ToQt(const Font& font)
{
    QFont made(ToQt(ResolveFontName(font.name)), std::max(font.points, 1));
    made.setBold(font.style & kBold);
    made.setItalic(font.style & kItalic);
    made.setUnderline(font.style & kUnderline);
    made.setStrikeOut(font.style & kStrikeOut);
    return made;
}

Size MeasureText(const Font& font, std::string_view text)
{
    const QFontMetricsF metrics(ToQt(font));
    return {int(std::ceil(metrics.horizontalAdvance(ToQt(text)))), int(std::ceil(metrics.height()))};
}

Size MeasureFontCell(const Font& font)
{
    const Size ten = MeasureText(font, "MMMMMMMMMM");
    return {(ten.width + 5) / 10, ten.height};
}

} // namespace ui
