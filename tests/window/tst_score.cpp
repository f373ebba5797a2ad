#include "design/score.h"
#include "window/staffcanvas.h"

#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The score's geometry, written out from the design rather than taken from the window.
const int stemXs[14]
    = { 286, 334, 642, 690, 950, 1062, 1110, 1174, 1286, 1334, 1438, 1486, 1550, 1598 };
const int headYs[7] = { 0, 147, 160, 183, 193, 218, 228 };

int darkness(QColor c)
{
    return 255 - qGray(c.rgb());
}

bool isBlack(const QImage &image, QPointF at)
{
    return darkness(image.pixelColor(at.toPoint())) > 200;
}

QString where(QPointF at)
{
    return QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
}

// Points on a column's flag: the arc of the ellipse centred 2 px right of the stem and 20 px
// above the head, half-axes 13.75 across and 55 up, from 3 o'clock towards 12 o'clock; short of
// the stem's top, where a beam would lie instead.
QList<QPointF> flagPoints(int column, int choice)
{
    QList<QPointF> points;
    for (double angle : { 0.15, 0.4, 0.7, 1.0 })
        points << QPointF(stemXs[column] + 2 + 13.75 * std::cos(angle),
            headYs[choice] - 20 - 55 * std::sin(angle));
    return points;
}

// How much ink a flag puts on a horizontal line through it, a measure of its pen's width.
double flagInk(const QImage &image, const QImage &bare, int column, int choice)
{
    const int y = headYs[choice] - 20 - int(55 * std::sin(0.35));
    double ink = 0;
    for (int x = stemXs[column] + 6; x < stemXs[column] + 24; ++x)
        ink += std::max(0, darkness(image.pixelColor(x, y)) - darkness(bare.pixelColor(x, y)));
    return ink / 255;
}

} // namespace

class tst_Score : public QObject {
    Q_OBJECT

private slots:
    void init();

    void melody_data();
    void melody();
    void unchoosingLastNoteLeavesBareStaff();
    void extremeNotes();
    void drawingIsRetained();
    void drawnAtTheWindowsScale_data();
    void drawnAtTheWindowsScale();
    void sharpAtTheScreensResolution();

private:
    QImage drawn(const QList<int> &choices);

    std::unique_ptr<StaffCanvas> m_canvas;
    QImage m_bare;
};

void tst_Score::init()
{
    m_canvas = std::make_unique<StaffCanvas>();
    m_canvas->resize(1852, 353);
    m_canvas->setBackgroundPicture(QImage(QStringLiteral(":/artwork/staff.png")));
    m_bare = m_canvas->image();
}

QImage tst_Score::drawn(const QList<int> &choices)
{
    std::array<std::int16_t, 14> columns {};
    for (int c = 0; c < 14; ++c)
        columns[c] = std::int16_t(choices.value(c));
    design::RedrawScore(columns, *m_canvas);
    return m_canvas->image();
}

void tst_Score::melody_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QList<int>>("beamed"); // first columns of pairs joined by a beam
    QTest::addColumn<QList<int>>("flagged"); // columns carrying a flag

    QTest::newRow("pair (0,1) both chosen, level")
        << QList<int> { 3, 3 } << QList<int> { 0 } << QList<int> {};
    QTest::newRow("pair (2,3) sloping up")
        << QList<int> { 0, 0, 6, 1 } << QList<int> { 2 } << QList<int> {};
    QTest::newRow("only the first of pair (5,6)")
        << QList<int> { 0, 0, 0, 0, 0, 2 } << QList<int> {} << QList<int> { 5 };
    QTest::newRow("only the second of pair (8,9)")
        << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 4 } << QList<int> {} << QList<int> { 9 };
    QTest::newRow("quarter columns 4 and 7: head and stem only")
        << QList<int> { 0, 0, 0, 0, 5, 0, 0, 1 } << QList<int> {} << QList<int> {};
    QTest::newRow("every column, every value")
        << QList<int> { 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2 }
        << QList<int> { 0, 2, 5, 8, 10, 12 } << QList<int> {};
    QTest::newRow("bar 4 alternating") << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 3 }
                                       << QList<int> {} << QList<int> { 10, 13 };
}

void tst_Score::melody()
{
    QFETCH(QList<int>, choices);
    QFETCH(QList<int>, beamed);
    QFETCH(QList<int>, flagged);
    const QImage image = drawn(choices);

    for (int c = 0; c < 14; ++c) {
        const int v = choices.value(c);
        if (v == 0) {
            // Nothing of an empty column: its strip of the staff is bare.
            for (int x = stemXs[c] - 28; x <= stemXs[c] + 4; ++x)
                for (int y = 60; y < 245; ++y)
                    QVERIFY2(image.pixel(x, y) == m_bare.pixel(x, y),
                        qPrintable(QString("column %1 is empty, yet %2 changed")
                                       .arg(c)
                                       .arg(where(QPointF(x, y)))));
            continue;
        }
        const QPointF head(stemXs[c] - 13, headYs[v]);
        QVERIFY2(isBlack(image, head), qPrintable("no head at " + where(head)));
        // The head is filled: black 8 px either side of its centre, white just beyond its rim
        // where the staff is white.
        QVERIFY2(isBlack(image, head + QPointF(-8, 0)) && isBlack(image, head + QPointF(8, 0)),
            qPrintable("head not filled at " + where(head)));
        for (double y = headYs[v] - 80; y <= headYs[v]; y += 10)
            QVERIFY2(isBlack(image, QPointF(stemXs[c], y)),
                qPrintable("no stem at " + where(QPointF(stemXs[c], y))));
    }

    for (int first : { 0, 2, 5, 8, 10, 12 }) {
        const int v = choices.value(first), w = choices.value(first + 1);
        if (v == 0 || w == 0)
            continue;
        // The beam runs from stem top to stem top; a point midway, and 3 px above and below it.
        const QPointF from(stemXs[first] + 2, headYs[v] - 80),
            to(stemXs[first + 1] - 4, headYs[w] - 80);
        const QPointF middle = (from + to) / 2;
        const bool expected = beamed.contains(first);
        QVERIFY(expected);
        for (double dy : { -3.0, 0.0, 3.0 })
            QVERIFY2(isBlack(image, middle + QPointF(0, dy)),
                qPrintable("no beam at " + where(middle + QPointF(0, dy))));
    }
    for (int first : beamed)
        QVERIFY2(choices.value(first) && choices.value(first + 1),
            "a beam expected where a note is missing");

    for (int c = 0; c < 14; ++c) {
        const int v = choices.value(c);
        if (v == 0)
            continue;
        const bool flag = flagged.contains(c);
        for (QPointF at : flagPoints(c, v)) {
            if (darkness(m_bare.pixelColor(at.toPoint())) > 50)
                continue; // on a staff line: tells nothing
            if (flag)
                QVERIFY2(isBlack(image, at),
                    qPrintable(QString("no flag on column %1 at %2").arg(c).arg(where(at))));
            else if (c != 4 && c != 7 && !beamed.contains(c) && !beamed.contains(c - 1))
                QFAIL(qPrintable(QString("column %1 should have a flag or a beam").arg(c)));
            else
                QVERIFY2(image.pixel(at.toPoint()) == m_bare.pixel(at.toPoint()),
                    qPrintable(QString("a flag on column %1 at %2").arg(c).arg(where(at))));
        }
    }
}

void tst_Score::unchoosingLastNoteLeavesBareStaff()
{
    QVERIFY(drawn({ 0, 0, 4, 0, 0, 0, 0, 2 }) != m_bare);
    QVERIFY(drawn({ 0, 0, 0, 0, 0, 0, 0, 2 }) != m_bare);
    QCOMPARE(drawn({}), m_bare);
}

void tst_Score::extremeNotes()
{
    // D5 on the fourth line, its stem reaching above the staff; D4 just under the bottom line.
    const QImage high = drawn({ 0, 0, 0, 0, 1 });
    QVERIFY(isBlack(high, QPointF(stemXs[4] - 13, 147)));
    QVERIFY(isBlack(high, QPointF(stemXs[4], 68)));
    QVERIFY2(
        darkness(m_bare.pixelColor(stemXs[4], 68)) == 0, "the staff reaches up to the stem's top");
    const QImage low = drawn({ 0, 0, 0, 0, 6 });
    QVERIFY(isBlack(low, QPointF(stemXs[4] - 13, 228)));
    QVERIFY2(
        darkness(m_bare.pixelColor(stemXs[4] - 13, 228)) == 0, "the head lies below the staff");

    // Lone eighths: the first of a pair gets a wider pen (6) than the second (5).
    const double firstInk = flagInk(drawn({ 0, 0, 0, 0, 0, 0, 0, 0, 4 }), m_bare, 8, 4);
    const double secondInk = flagInk(drawn({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 4 }), m_bare, 9, 4);
    QVERIFY2(firstInk > secondInk * 1.1 && firstInk < secondInk * 1.35,
        qPrintable(
            QString("ink across the flags: first %1, second %2").arg(firstInk).arg(secondInk)));
}

void tst_Score::drawingIsRetained()
{
    m_canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_canvas.get()));
    const QImage image = drawn({ 2, 5 });
    m_canvas->hide();
    m_canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_canvas.get()));
    const QImage shown = m_canvas->grab().toImage().convertToFormat(image.format());
    QCOMPARE(
        shown.copy(m_canvas->border(), m_canvas->border(), image.width(), image.height()), image);
}

void tst_Score::drawnAtTheWindowsScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("border");
    QTest::newRow("as designed") << 1.0 << 2;
    QTest::newRow("at 0.66, a one-pixel border") << 0.66 << 1;
}

// On the screen the score is drawn at the window's scale: every head, stem, beam and flag where
// the geometry puts it, times the scale, inside the border.
void tst_Score::drawnAtTheWindowsScale()
{
    QFETCH(double, scale);
    QFETCH(int, border);
    // Pair (0, 1) beamed, column 4 a quarter, columns 5 and 9 lone eighths (flags).
    const QList<int> choices { 2, 5, 0, 0, 6, 1, 0, 0, 0, 4 };
    m_canvas->setScale(scale);
    m_canvas->resize(qRound(1852 * scale), qRound(353 * scale));
    drawn(choices);
    const QImage shown = m_canvas->grab().toImage();
    auto onScreen = [&](QPointF at) { return at * scale + QPointF(border, border); };

    QList<QPair<QString, QPointF>> ink;
    for (int c : { 0, 1, 4, 5, 9 }) {
        const int v = choices[c];
        ink << qMakePair(QString("head of column %1").arg(c), QPointF(stemXs[c] - 13, headYs[v]));
        ink << qMakePair(QString("stem of column %1").arg(c), QPointF(stemXs[c], headYs[v] - 40));
    }
    ink << qMakePair(QString("beam of pair (0, 1)"),
        (QPointF(stemXs[0] + 2, headYs[2] - 80) + QPointF(stemXs[1] - 4, headYs[5] - 80)) / 2);
    for (int c : { 5, 9 })
        for (QPointF at : flagPoints(c, choices[c]).mid(1, 2))
            ink << qMakePair(QString("flag of column %1").arg(c), at);
    for (const auto &[what, at] : ink)
        QVERIFY2(isBlack(shown, onScreen(at)),
            qPrintable(QString("no %1 at %2").arg(what, where(onScreen(at)))));
    // The empty column 2 shows the bare staff there, a line of it included.
    QVERIFY(!isBlack(shown, onScreen(QPointF(stemXs[2] - 13, 183))));
    QVERIFY(isBlack(shown, onScreen(QPointF(stemXs[2] - 13, 171.5))));
}

// Shown at half size on a screen of twice the resolution, the score is as sharp as the design
// at its own size: it is drawn afresh at the screen's pixels, not a half-size picture enlarged.
void tst_Score::sharpAtTheScreensResolution()
{
    const QImage designed = drawn({ 2, 5, 0, 0, 6, 1, 0, 0, 0, 4 });
    m_canvas->setScale(0.5);
    m_canvas->resize(926, 177);
    QImage shown(m_canvas->size() * 2, QImage::Format_RGB32);
    shown.setDevicePixelRatio(2);
    m_canvas->render(&shown);
    // Inside the border (one pixel at this scale: two of the screen's) the two images should
    // agree but for the antialiasing of the edges.
    int differing = 0, ink = 0;
    for (int y = 0; y < designed.height(); ++y)
        for (int x = 0; x < designed.width(); ++x) {
            const int a = darkness(designed.pixelColor(x, y));
            const int b = darkness(shown.pixelColor(x + 2, y + 2));
            ink += a > 128;
            differing += std::abs(a - b) > 96;
        }
    QVERIFY2(differing < ink / 200,
        qPrintable(QString("%1 of %2 dark pixels differ").arg(differing).arg(ink)));
}

QTEST_MAIN(tst_Score)
#include "tst_score.moc"
