// make-icon OUTPUT-DIR SIZE...: writes the program's icon into OUTPUT-DIR/hicolor, the layout of
// the desktop's icon theme: SIZExSIZE/apps/questrel.png for each size and scalable/apps/questrel.svg.
//
// The picture is one list of shapes on a 256-unit square: a round patch of sky with the sun, the
// green land across its lower part, a blue bot with its eye and a red ball. The same list is
// painted into every PNG and written out as the SVG, so the sizes cannot drift apart.
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TShape {
    bool Circle;  ///< a circle at (X, Y) of radius W, else a rectangle X, Y, W, H
    double X, Y, W, H;
    const char* Colour;
    bool InSky;  ///< cut to the round patch of sky
};

constexpr double Size = 256;
constexpr double SkyX = 128, SkyY = 128, SkyR = 120;

const TShape Shapes[] = {
    {true, SkyX, SkyY, SkyR, 0, "#5aa9e6", false},
    {true, 188, 70, 26, 0, "#ffd23f", true},
    {false, 0, 160, Size, Size - 160, "#3f9b3a", true},
    {false, 0, 160, Size, 10, "#57b94d", true},
    {true, 112, 148, 48, 0, "#2448b8", false},
    {true, 96, 130, 16, 0, "#6f8ff0", false},
    {true, 132, 140, 13, 0, "#ffffff", false},
    {true, 136, 141, 6, 0, "#101c40", false},
    {true, 190, 196, 18, 0, "#e0402a", true},
};

void Paint(QPainter& painter, const TShape& shape)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QString::fromLatin1(shape.Colour)));
    if (shape.Circle)
        painter.drawEllipse(QPointF(shape.X, shape.Y), shape.W, shape.W);
    else
        painter.drawRect(QRectF(shape.X, shape.Y, shape.W, shape.H));
}

QImage Picture(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / Size, pixels / Size);
    QPainterPath sky;
    sky.addEllipse(QPointF(SkyX, SkyY), SkyR, SkyR);
    for (const TShape& shape : Shapes) {
        painter.setClipPath(sky);
        painter.setClipping(shape.InSky);
        Paint(painter, shape);
    }
    return image;
}

std::string Svg()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                       "  <defs><clipPath id=\"sky\"><circle cx=\"" + std::to_string(int(SkyX)) + "\" cy=\"" +
                       std::to_string(int(SkyY)) + "\" r=\"" + std::to_string(int(SkyR)) + "\"/></clipPath></defs>\n";
    const auto number = [](double v) { return std::to_string(static_cast<int>(v)); };
    for (const TShape& shape : Shapes) {
        text += "  ";
        if (shape.Circle)
            text += "<circle cx=\"" + number(shape.X) + "\" cy=\"" + number(shape.Y) + "\" r=\"" + number(shape.W) + "\"";
        else
            text += "<rect x=\"" + number(shape.X) + "\" y=\"" + number(shape.Y) + "\" width=\"" + number(shape.W) +
                    "\" height=\"" + number(shape.H) + "\"";
        text += std::string(" fill=\"") + shape.Colour + "\"";
        if (shape.InSky)
            text += " clip-path=\"url(#sky)\"";
        text += "/>\n";
    }
    return text + "</svg>\n";
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        const int pixels = std::atoi(argv[i]);
        if (pixels < 1 || pixels > 1024) {
            std::fprintf(stderr, "make-icon: a size is a number of pixels from 1 to 1024, not %s\n", argv[i]);
            return 2;
        }
        sizes.push_back(pixels);
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-icon OUTPUT-DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path theme = std::filesystem::path(argv[1]) / "hicolor";
    for (int pixels : sizes) {
        const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
        const std::filesystem::path folder = theme / size / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string file = (folder / "questrel.png").string();
        if (ec || !Picture(pixels).save(QString::fromStdString(file), "PNG")) {
            std::fprintf(stderr, "make-icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const std::filesystem::path folder = theme / "scalable" / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream svg(folder / "questrel.svg", std::ios::binary);
    svg << Svg();
    if (ec || !svg.flush()) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", (folder / "questrel.svg").c_str());
        return 1;
    }
    return 0;
}
