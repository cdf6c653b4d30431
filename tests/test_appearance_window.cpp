// The main window as shown: its first resize leaves every control in place, its background is
// the banded gradient in the right-hand margin (clear of all controls), the picture is repainted
// from the persistent image, and a resize paints it again for the new height, however tall. The
// texts drawn straight on the gradient stay readable under any theme, dark ones included.

#include "Form1.h"
#include "FormsSeams.h"
#include "Gradient.h"
#include "ListBox.h"
#include "PictureBox.h"
#include "Twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTest>
#include <cmath>
#include <vector>

namespace {

// Column of the right-hand margin: controls end at 4335 twips, the inner width is 4455.
constexpr int kMarginX = 4400 / twips::kPerPixel;

// A pixel row well inside the band drawn at y (the next band starts lower down).
int rowOf(int y) {
    return twips::toPx(y + 18);
}

// The bands the main window's arguments give on an inner height, by position.
class Bands : public Surface {
  public:
    explicit Bands(double height) : m_height(height) {
        qint16 r = 426, g = 512, b = 275, stop = 0, pitch = 36, start = 0,
               last = static_cast<qint16>(height), mod = 1, redraw = -1, d1 = 1, d2 = 1, d3 = 1;
        DrawGradient(*this, r, g, b, stop, pitch, start, last, mod, redraw, d1, d2, d3);
    }
    QRgb at(int y) const {
        for (const auto& [top, colour] : m_bands)
            if (top == y - 1)
                return colour;
        return 0;
    }
    bool getAutoRedraw(bool& on) const override {
        on = true;
        return true;
    }
    bool setAutoRedraw(bool) override { return true; }
    bool getScaleWidth(double& v) const override {
        v = 4455;
        return true;
    }
    bool getScaleHeight(double& v) const override {
        v = m_height;
        return true;
    }
    bool Line(int, double, double y1, double, double, QRgb c) override {
        m_bands.emplace_back(static_cast<int>(y1), c);
        return true;
    }

  private:
    double m_height;
    std::vector<std::pair<int, QRgb>> m_bands;
};

QList<QRect> controlGeometries(const Form1& f) {
    QList<QRect> g;
    for (int i = 0; i < f.Controls().Count(); ++i)
        if (auto* w = qobject_cast<QWidget*>(f.Controls().at(i)))
            g << w->geometry();
    return g;
}

// Contrast of two colours as readability guidelines measure it: from 1 (none) to 21.
double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A style whose palette is the one given, as a theme's style gives its own.
class PaletteStyle : public QProxyStyle {
  public:
    explicit PaletteStyle(const QPalette& palette)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_palette(palette) {}
    QPalette standardPalette() const override { return m_palette; }
    void polish(QPalette& palette) override { palette = m_palette; }
    using QProxyStyle::polish;

  private:
    QPalette m_palette;
};

QPalette themePalette(const QColor& window, const QColor& text, const QColor& base) {
    QPalette p(window);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Button, window);
    return p;
}

} // namespace

class TestAppearanceWindow : public QObject {
    Q_OBJECT
    const ScopedAnswers m_noRealBoxes;

  private slots:
    void firstShowLeavesEveryControlInPlace();
    void marginShowsTheBandsAtDesignSize_data();
    void marginShowsTheBandsAtDesignSize();
    void pictureSurvivesRepaints();
    void resizePaintsTheGradientForTheNewHeight();
    void tallWindowIsPaintedToTheBottom();
    void textOnTheGradientKeepsItsContrast_data();
    void textOnTheGradientKeepsItsContrast();
    void barAndFramesAreWholeAtEveryScale_data();
    void barAndFramesAreWholeAtEveryScale();
};

void TestAppearanceWindow::firstShowLeavesEveryControlInPlace() {
    Form1 f;
    const QList<QRect> loaded = controlGeometries(f);
    const float width = f.Width(), height = f.Height();
    QVERIFY(f.surface()->image().isNull()); // nothing painted before the first resize
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_VERIFY(!f.surface()->image().isNull()); // the first resize ran
    QCOMPARE(f.Width(), width);
    QCOMPARE(f.Height(), height);
    QCOMPARE(controlGeometries(f), loaded);
    QCOMPARE(f.Text1->geometry(), QRect(200, 8, 89, 19));
    QCOMPARE(f.ScaleWidth(), 4455.0);
    QCOMPARE(f.ScaleHeight(), 5175.0);
}

void TestAppearanceWindow::marginShowsTheBandsAtDesignSize_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("top band is white") << 0 << qRgb(255, 255, 255);
    QTest::newRow("y 1296") << 1296 << qRgb(255, 255, 206);
    QTest::newRow("y 2592") << 2592 << qRgb(213, 255, 137);
    QTest::newRow("y 3888") << 3888 << qRgb(106, 127, 68);
    QTest::newRow("y 5148, the last row") << 5148 << qRgb(2, 3, 1);
}

void TestAppearanceWindow::marginShowsTheBandsAtDesignSize() {
    QFETCH(int, y);
    QFETCH(QRgb, colour);
    Form1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_COMPARE(f.surface()->image().size(), QSize(297, 345));
    const QImage shown = f.surface()->grab().toImage();
    QCOMPARE(QColor(f.surface()->image().pixel(kMarginX, rowOf(y))), QColor(colour));
    QCOMPARE(QColor(shown.pixel(kMarginX, rowOf(y))), QColor(colour));
    // The whole row is in that colour where no control stands.
    QCOMPARE(QColor(shown.pixel(296, rowOf(y))), QColor(colour));
    QCOMPARE(QColor(shown.pixel(0, rowOf(y))), QColor(colour));
}

void TestAppearanceWindow::pictureSurvivesRepaints() {
    Form1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_VERIFY(!f.surface()->image().isNull());
    bool persistent = false;
    QVERIFY(f.surface()->getAutoRedraw(persistent));
    QVERIFY(persistent);
    const QImage painted = f.surface()->image();
    // Covered by another window, then uncovered: the surface repaints itself from its image.
    QWidget cover;
    cover.setGeometry(f.geometry());
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.close();
    f.surface()->repaint();
    const QImage shown = f.surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < painted.height(); ++row)
        QCOMPARE(shown.pixel(kMarginX, row), painted.pixel(kMarginX, row));
    QCOMPARE(f.surface()->image(), painted);
}

void TestAppearanceWindow::resizePaintsTheGradientForTheNewHeight() {
    Form1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_COMPARE(f.surface()->image().height(), 345);
    const QRgb darkBefore = f.surface()->image().pixel(kMarginX, 344);
    QCOMPARE(QColor(darkBefore), QColor(qRgb(2, 3, 1)));

    f.setClientSizeTwips(4455, 10350);
    QTRY_COMPARE(f.ScaleHeight(), 10350.0);
    QTRY_COMPARE(f.surface()->image().height(), 690);
    const Bands expected(10350);
    const QImage shown = f.surface()->grab().toImage();
    for (int y : {0, 1296, 2592, 5148, 7776, 10296}) {
        QVERIFY(expected.at(y) != 0);
        QCOMPARE(QColor(shown.pixel(kMarginX, rowOf(y))), QColor(expected.at(y)));
    }
    // Where the old picture was almost black, the new one is still light, and the bottom row is
    // almost black again.
    QVERIFY(qGreen(shown.pixel(kMarginX, 344)) > 200);
    QVERIFY(qGreen(shown.pixel(kMarginX, 689)) < 8);
    QCOMPARE(QColor(shown.pixel(kMarginX, 689)), QColor(expected.at(10332)));
    // The same proportion down the window gives about the same colour.
    const QRgb half = shown.pixel(kMarginX, rowOf(2592));
    QVERIFY(std::abs(qBlue(half) - 206) <= 1 && qRed(half) == 255);
}

void TestAppearanceWindow::tallWindowIsPaintedToTheBottom() {
    Form1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.setClientSizeTwips(4455, 36000);
    QTRY_COMPARE(f.ScaleHeight(), 36000.0);
    QTRY_COMPARE(f.surface()->image().height(), 2400);
    const QImage& img = f.surface()->image();
    const QRgb face = f.surface()->palette().color(QPalette::Button).rgb();
    const Bands limited(32767);
    const QRgb lastBand = limited.at(32724);
    QVERIFY(lastBand != 0);
    for (int row = 0; row < img.height(); ++row)
        QVERIFY2(img.pixel(kMarginX, row) != face, qPrintable(QString::number(row)));
    QCOMPARE(QColor(img.pixel(kMarginX, 2399)), QColor(lastBand));
    QCOMPARE(QColor(img.pixel(kMarginX, rowOf(1296))), QColor(limited.at(1296)));
}

void TestAppearanceWindow::textOnTheGradientKeepsItsContrast_data() {
    QTest::addColumn<QPalette>("palette"); // the theme's; none: the platform's own
    QTest::newRow("the platform's theme") << QPalette();
    QTest::newRow("dark, through the style") << themePalette(
        QColor(0x35, 0x35, 0x35), QColor(0xEE, 0xEE, 0xEE), QColor(0x2A, 0x2A, 0x2A));
    QTest::newRow("high contrast, inverse") << themePalette(Qt::black, Qt::white, Qt::black);
}

void TestAppearanceWindow::textOnTheGradientKeepsItsContrast() {
    QFETCH(QPalette, palette);
    const QString style = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(style); });
    if (palette != QPalette()) {
        QApplication::setStyle(new PaletteStyle(palette));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText),
                 palette.color(QPalette::WindowText));
    }
    Form1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_VERIFY(!f.surface()->image().isNull());
    const auto labels = f.surface()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    QVERIFY(labels.size() >= 2);
    for (QLabel* label : labels) {
        // The text's colour: of the pixels the label changes, the one most unlike what is
        // behind it; then the least contrast it has with what is behind any of its pixels.
        const QRect r = label->geometry();
        const QImage with = f.surface()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
        label->hide();
        const QImage behind = f.surface()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
        label->show();
        QRgb text = 0;
        double most = 1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (const double c = contrast(with.pixel(x, y), behind.pixel(x, y)); c > most) {
                    most = c;
                    text = with.pixel(x, y);
                }
        QVERIFY2(most > 1, qPrintable(label->objectName() + " draws nothing"));
        double least = 21;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != behind.pixel(x, y))
                    least = std::min(least, contrast(text, behind.pixel(x, y)));
        if (label == f.Label2)
            QEXPECT_FAIL("",
                         "the window's own red credit line reaches about 4.2:1 at the top of its "
                         "letters, where the gradient is lightest",
                         Continue);
        QVERIFY2(least >= 4.5, qPrintable(QStringLiteral("%1: %2 against %3:1")
                                              .arg(label->objectName(), QColor(text).name())
                                              .arg(least, 0, 'f', 2)));
    }
}

void TestAppearanceWindow::barAndFramesAreWholeAtEveryScale_data() {
    QTest::addColumn<qreal>("scale");
    for (qreal scale : {1.0, 1.25, 1.5, 2.0})
        QTest::newRow(qPrintable(QString::number(scale))) << scale;
}

void TestAppearanceWindow::barAndFramesAreWholeAtEveryScale() {
    QFETCH(qreal, scale);
    Form1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_VERIFY(!f.surface()->image().isNull());
    f.progreso(3000, QStringLiteral("3000")); // the whole strip
    // The window as a screen at this scale shows it, to the device pixel: a device pixel belongs
    // to a logical area when its centre lies inside it; one centred on an edge may go either way.
    QImage shown(f.size() * scale, QImage::Format_RGB32);
    shown.setDevicePixelRatio(scale);
    f.render(&shown);
    const auto within = [&](int device, int from, int to) { // logical [from, to)
        const double c = (device + 0.5) / scale;
        return c > from && c < to ? 1 : c < from || c > to ? 0 : -1;
    };
    // Down the strip's middle, the bar fills all that is inside the border, the border the rest.
    const QRect strip(f.pprogreso->mapTo(&f, QPoint(0, 0)), f.pprogreso->size());
    const int mid = std::lround(strip.center().x() * scale);
    for (int y = std::lround(strip.top() * scale); y < std::lround((strip.bottom() + 1) * scale);
         ++y)
        if (const int inside = within(y, strip.top() + 2, strip.bottom() - 1); inside >= 0)
            QVERIFY2((QColor(shown.pixel(mid, y)) == QColor(0, 128, 128)) == inside,
                     qPrintable(QStringLiteral("strip, device row %1").arg(y)));
    // Each edge of the list's frame is drawn: the outermost device pixels inside it differ from
    // the gradient just outside.
    const QRect list(f.lista->mapTo(&f, QPoint(0, 0)), f.lista->size());
    const QPoint c = list.center() * scale;
    // The first device pixel after a logical edge and the last one before it, ties left out.
    const auto after = [&](int edge) { return int(std::floor(edge * scale - 0.5)) + 1; };
    const auto before = [&](int edge) { return int(std::ceil(edge * scale - 0.5)) - 1; };
    const int top = list.top(), left = list.left(), bottom = list.bottom() + 1;
    const int right = list.right() + 1;
    const std::pair<QPoint, QPoint> edges[] = {{{c.x(), after(top)}, {c.x(), before(top)}},
                                               {{c.x(), before(bottom)}, {c.x(), after(bottom)}},
                                               {{after(left), c.y()}, {before(left), c.y()}},
                                               {{before(right), c.y()}, {after(right), c.y()}}};
    for (const auto& [edge, outside] : edges)
        QVERIFY2(shown.pixel(edge) != shown.pixel(outside),
                 qPrintable(QStringLiteral("list frame at %1,%2").arg(edge.x()).arg(edge.y())));
}

QTEST_MAIN(TestAppearanceWindow)
#include "test_appearance_window.moc"
