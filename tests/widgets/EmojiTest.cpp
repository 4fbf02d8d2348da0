#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The pixels of text drawn black on white in the application's font that are coloured
// rather than grey.
int colouredPixels(const QString& text)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font = QApplication::font();
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40)
                ++coloured;
        }
    }
    return coloured;
}

// Phrases, remarks and announcements hold emoji; they are drawn in colour, not as empty
// boxes (the package depends on fonts-noto-color-emoji) and not as the black outlines
// DejaVu Sans has for the commonest smileys (the program's font configuration puts Noto
// Color Emoji ahead of it).
TEST(EmojiTest, EmojiAreDrawnInColour)
{
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        << "fonts-noto-color-emoji is not installed";
    for (const char* emoji : {"😀", "😊", "😂", "❤", "🌸", "🎉", "👍", "✅"}) {
        SCOPED_TRACE(emoji);
        EXPECT_GT(colouredPixels(QString::fromUtf8(emoji)), 100);
    }
    EXPECT_EQ(colouredPixels(QStringLiteral("鱼塘")), 0);
    EXPECT_EQ(colouredPixels(QStringLiteral("0123456789#*")), 0);
}

} // namespace
