#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>

// The committed pictures, checked against the geometry the window relies on, and against a
// fresh run of the generator that drew them.
class tst_Artwork : public QObject {
    Q_OBJECT

private slots:
    // Qt Test skips all the tests if this one fails, so they can use m_staff and m_freshNames
    // without checking them again.
    void initTestCase();

    void sizes_data();
    void sizes();
    void staffPixels_data();
    void staffPixels();
    void staffSymbols_data();
    void staffSymbols();
    void staffBlankAreas_data();
    void staffBlankAreas();
    void playPicture_data();
    void playPicture();
    void noteNames_data();
    void noteNames();
    void pictureFiles_data();
    void pictureFiles();
    void regenerated_data();
    void regenerated();

private:
    QImage m_staff;
    // Deleted with its contents when the test object goes, so the generated files are still there
    // when regenerated reads them.
    QTemporaryDir m_fresh;
    // Paths relative to m_fresh, sorted; the same names lead to the committed files under the
    // assets directory.
    QStringList m_freshNames;
};

namespace {

const QString assets = QStringLiteral(TONVELO_ASSETS_DIR);

// One pixel format for all files lets tests compare pixels directly. A missing or unreadable file
// gives a null image, which the callers notice through isNull or a size that does not match.
QImage committed(const QString &name)
{
    return QImage(assets + QLatin1Char('/') + name).convertToFormat(QImage::Format_ARGB32);
}

QString where(int x, int y)
{
    return QStringLiteral("%1,%2").arg(x).arg(y);
}

// Both columns belong to the symbol, so 502 to 505 is four columns wide.
struct Columns {
    int first;
    int last;
};

// From the top line down, 22.5 apart, so the centres alternate between half and whole numbers and
// lineTop has to cope with both.
const std::array<qreal, 5> lineCentres { 126.5, 149, 171.5, 194, 216.5 };
// The rows a 2-pixel line covers: for a centre of 126.5 the row holding it and the next
// (126-127), for 149 the rows either side of it (148-149).
int lineTop(qreal centre)
{
    // ceil(126.5) - 1 is 126 and ceil(149) - 1 is 148. Rounding down instead would put the lines
    // with whole centres one row too low.
    return int(std::ceil(centre)) - 1;
}
int lineBottom(qreal centre)
{
    return lineTop(centre) + 1;
}
bool onALine(int y)
{
    return std::any_of(lineCentres.begin(), lineCentres.end(),
        [y](qreal c) { return y >= lineTop(c) && y <= lineBottom(c); });
}
// These come to 126 and 217, the first and last rows of the staff, which the bar lines must reach
// and not pass.
const int staffTop = lineTop(lineCentres.front());
const int staffBottom = lineBottom(lineCentres.back());

// The last column here, 1818, borders on the right margin that staffBlankAreas expects to be blank
// from 1819.
const std::array<Columns, 5> barLines { { { 502, 505 }, { 870, 872 }, { 1360, 1362 },
    { 1797, 1799 }, { 1809, 1818 } } };
// The stem checks count from the last column of each head, so these numbers fix the stems as well.
const std::array<Columns, 5> fixedHeads { { { 189, 213 }, { 362, 386 }, { 541, 565 }, { 730, 754 },
    { 1661, 1684 } } };
const std::array<Columns, 3> fixedRests { { { 431, 455 }, { 798, 822 }, { 1736, 1759 } } };
// Free x in every bar, where the window draws the pupil's notes.
const std::array<int, 5> freeColumns { 280, 660, 1000, 1300, 1500 };

bool isBlack(QColor c)
{
    // The brightest channel decides, so pure blue, with a channel at 255, is not black.
    return std::max({ c.red(), c.green(), c.blue() }) < 64;
}
bool isDark(QColor c)
{
    // Looser than isBlack, so that an edge pixel more than half covered by black still counts as
    // ink.
    return std::max({ c.red(), c.green(), c.blue() }) < 128;
}

// The bounding box of the dark pixels in `area`, leaving out the staff lines' rows if asked.
QRect inkBox(const QImage &image, const QRect &area, bool skipLines)
{
    // Starts null, and uniting a null rectangle with another gives the other. It stays null when
    // the area holds no ink.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (skipLines && onALine(y))
            continue;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isDark(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QString describe(const QRect &r)
{
    return QStringLiteral("x %1..%2, y %3..%4")
        .arg(r.left())
        .arg(r.right())
        .arg(r.top())
        .arg(r.bottom());
}

// Every picture the program ships, with its size.
QList<std::pair<QString, QSize>> shippedPictures()
{
    QList<std::pair<QString, QSize>> pictures {
        { QStringLiteral("staff.png"), QSize(1848, 349) },
        { QStringLiteral("staff@3x.png"), QSize(3 * 1848, 3 * 349) },
        { QStringLiteral("play.png"), QSize(100, 80) },
    };
    for (int row = 0; row < 6; ++row) {
        pictures.append({ QStringLiteral("notename%1.png").arg(row), QSize(65, 41) });
        pictures.append({ QStringLiteral("chosen%1.png").arg(row), QSize(65, 41) });
        pictures.append({ QStringLiteral("pictures/%1.jpg").arg(20 + row), QSize(65, 41) });
        pictures.append({ QStringLiteral("pictures/%1.jpg").arg(30 + row), QSize(65, 41) });
    }
    for (int side : { 48, 128, 256 })
        pictures.append({ QStringLiteral("icon/tonvelo-%1.png").arg(side), QSize(side, side) });
    return pictures;
}

// The tests compare these with ==, without tolerance and including alpha, so a transparent pixel
// does not pass as white.
const QColor white(255, 255, 255);
const QColor cyan(0, 255, 255);
const QColor blue(0, 0, 255);
const QColor pink(255, 128, 255);

} // namespace

void tst_Artwork::initTestCase()
{
    m_staff = committed(QStringLiteral("staff.png"));
    QVERIFY2(!m_staff.isNull(), qPrintable(assets + QStringLiteral("/staff.png is missing")));

    QVERIFY(m_fresh.isValid());
    QProcess generator;
    generator.start(QStringLiteral(TONVELO_ARTWORK_GENERATOR), { m_fresh.path() });
    // waitForFinished also returns false when the generator could not be started, not only after
    // the 60 seconds.
    QVERIFY2(generator.waitForFinished(60000), "the generator did not finish");
    // A crash and a non-zero exit code both fail here, with the generator's own error output as
    // the message.
    QVERIFY2(generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0,
        generator.readAllStandardError().constData());

    // It draws exactly what the program ships, and the icon's SVG.
    QDirIterator files(m_fresh.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        m_freshNames << QDir(m_fresh.path()).relativeFilePath(files.next());
    // The directory is walked in no fixed order and QCOMPARE compares lists in order, so both
    // lists are sorted. A surplus file fails as surely as a missing one.
    m_freshNames.sort();
    QStringList expected { QStringLiteral("icon/tonvelo.svg"),
        QStringLiteral("staff-outlines.bin") };
    for (const auto &picture : shippedPictures())
        expected << picture.first;
    expected.sort();
    QCOMPARE(m_freshNames, expected);
}

void tst_Artwork::sizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const auto &[name, size] : shippedPictures())
        QTest::newRow(qPrintable(name)) << name << size;
}

void tst_Artwork::sizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(committed(name).size(), size);
}

void tst_Artwork::staffPixels_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("black");

    // Each free column gets 24 checks: four rows around each of the five lines, and one in each of
    // the four spaces. For the first line, rows 126 and 127 must be black, 125 and 128 white.
    for (int x : freeColumns) {
        for (int i = 0; i < 5; ++i) {
            const qreal c = lineCentres[i];
            QTest::addRow("line %d at x %d, row %d", i + 1, x, lineTop(c))
                << x << lineTop(c) << true;
            QTest::addRow("line %d at x %d, row %d", i + 1, x, lineBottom(c))
                << x << lineBottom(c) << true;
            // Crisp: the rows just outside the line are untouched.
            QTest::addRow("above line %d at x %d", i + 1, x) << x << lineTop(c) - 1 << false;
            QTest::addRow("below line %d at x %d", i + 1, x) << x << lineBottom(c) + 1 << false;
            if (i < 4) {
                // Between the first two lines this is (126.5 + 149) / 2 = 137.75, cut to row 137,
                // well clear of both.
                const int middle = int((c + lineCentres[i + 1]) / 2);
                QTest::addRow("space %d at x %d", i + 1, x) << x << middle << false;
            }
        }
    }
    QTest::newRow("staff starts at x 30") << 30 << lineTop(lineCentres[0]) << true;
    QTest::newRow("nothing left of x 30") << 29 << lineTop(lineCentres[0]) << false;

    // Rows 160 and 205 lie in the second and fourth spaces, so the columns beside a bar line are
    // white there unless the bar line itself is too wide. Left and right, top and bottom are split
    // over different rows to pin down all four sides.
    for (const Columns &bar : barLines) {
        QTest::addRow("bar line %d-%d, left column", bar.first, bar.last)
            << bar.first << 160 << true;
        QTest::addRow("bar line %d-%d, right column", bar.first, bar.last)
            << bar.last << 205 << true;
        QTest::addRow("bar line %d-%d, top row", bar.first, bar.last)
            << bar.last << staffTop << true;
        QTest::addRow("bar line %d-%d, bottom row", bar.first, bar.last)
            << bar.first << staffBottom << true;
        QTest::addRow("left of bar line %d-%d", bar.first, bar.last)
            << bar.first - 1 << 160 << false;
        QTest::addRow("right of bar line %d-%d", bar.first, bar.last)
            << bar.last + 1 << 160 << false;
        QTest::addRow("above bar line %d-%d", bar.first, bar.last)
            << bar.first << staffTop - 1 << false;
        QTest::addRow("below bar line %d-%d", bar.first, bar.last)
            << bar.first << staffBottom + 1 << false;
    }

    // Row 183 is near the middle of the space between the third and fourth lines. Counting up from
    // it, 60, 78 and 84 give rows 123, 105 and 99, all above the staff, where no line can be
    // mistaken for a stem. The stem's top must therefore lie between rows 100 and 105.
    for (const Columns &head : fixedHeads) {
        const int centre = (head.first + head.last) / 2;
        QTest::addRow("head %d-%d at its centre", head.first, head.last) << centre << 183 << true;
        QTest::addRow("stem of %d-%d, 60 above the head", head.first, head.last)
            << head.last - 1 << 183 - 60 << true;
        QTest::addRow("stem of %d-%d, near its top", head.first, head.last)
            << head.last - 1 << 183 - 78 << true;
        QTest::addRow("above the stem of %d-%d", head.first, head.last)
            << head.last - 1 << 183 - 84 << false;
        QTest::addRow("right of the stem of %d-%d", head.first, head.last)
            << head.last + 1 << 183 - 60 << false;
        QTest::addRow("left of the stem of %d-%d", head.first, head.last)
            << head.last - 5 << 183 - 60 << false;
    }
}

void tst_Artwork::staffPixels()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, black);
    const QColor c = m_staff.pixelColor(x, y);
    // Black allows for slightly lighter ink, but white must be exact, so that even a faint blur
    // beside a line fails.
    if (black)
        QVERIFY2(isBlack(c),
            qPrintable(QStringLiteral("%1 is %2, not black").arg(where(x, y), c.name())));
    else
        QVERIFY2(c == white,
            qPrintable(QStringLiteral("%1 is %2, not white").arg(where(x, y), c.name())));
}

void tst_Artwork::staffSymbols_data()
{
    // Ink is looked for in searched, must lie wholly within allowed, and must measure at least
    // least. The search area is usually the wider one, so that a symbol out of place is found and
    // reported.
    QTest::addColumn<QRect>("searched");
    QTest::addColumn<QRect>("allowed");
    QTest::addColumn<QSize>("least");

    // QRect takes both corner points as inside, so the clef may fill 60 by 155 pixels and must
    // fill at least 52 by 145.
    QTest::newRow("treble clef") << QRect(QPoint(31, 0), QPoint(124, 348))
                                 << QRect(QPoint(54, 98), QPoint(113, 252)) << QSize(52, 145);
    // The figures of 4/4 stand in the upper and the lower two spaces, clear of the middle line.
    QTest::newRow("upper 4") << QRect(QPoint(124, 0), QPoint(170, lineTop(lineCentres[2]) - 1))
                             << QRect(QPoint(127, lineBottom(lineCentres[0]) + 1),
                                    QPoint(160, lineTop(lineCentres[2]) - 1))
                             << QSize(28, 36);
    QTest::newRow("lower 4") << QRect(QPoint(124, lineBottom(lineCentres[2]) + 1), QPoint(170, 348))
                             << QRect(QPoint(127, lineBottom(lineCentres[2]) + 1),
                                    QPoint(160, lineTop(lineCentres[4]) - 1))
                             << QSize(28, 36);
    // Heads fill the A4 space: between the B line and the G line.
    for (const Columns &head : fixedHeads) {
        // The search stops at the lines above and below, since the stem would otherwise stretch
        // the box upwards. For the head at 189 to 213, at least 23 columns and 15 of the space's
        // 20 rows must hold ink.
        QTest::addRow("head %d-%d", head.first, head.last)
            << QRect(QPoint(head.first - 10, lineBottom(lineCentres[2]) + 1),
                   QPoint(head.last + 10, lineTop(lineCentres[3]) - 1))
            << QRect(QPoint(head.first - 1, lineBottom(lineCentres[2]) + 1),
                   QPoint(head.last + 1, lineTop(lineCentres[3]) - 1))
            << QSize(head.last - head.first - 1, 15);
    }
    for (const Columns &rest : fixedRests) {
        QTest::addRow("rest %d-%d", rest.first, rest.last)
            << QRect(QPoint(rest.first - 10, staffTop), QPoint(rest.last + 10, staffBottom))
            << QRect(QPoint(rest.first - 1, 131), QPoint(rest.last + 1, 203))
            << QSize(rest.last - rest.first - 4, 64);
        // A single row through the rest. A bounding box would not show a gap in the middle of the
        // symbol; this row fails if it has no ink at all.
        const QRect middle(QPoint(rest.first, 167), QPoint(rest.last, 167));
        QTest::addRow("rest %d-%d at mid-height", rest.first, rest.last)
            << middle << middle << QSize(1, 1);
    }
}

void tst_Artwork::staffSymbols()
{
    QFETCH(QRect, searched);
    QFETCH(QRect, allowed);
    QFETCH(QSize, least);
    // The staff lines run through most of these areas and would widen every box to the full search
    // width, so their rows are left out.
    const QRect ink = inkBox(m_staff, searched, true);
    // A null box is contained in nothing, so a symbol that is missing altogether fails here.
    QVERIFY2(allowed.contains(ink),
        qPrintable(QStringLiteral("ink at %1, outside %2").arg(describe(ink), describe(allowed))));
    QVERIFY2(ink.width() >= least.width() && ink.height() >= least.height(),
        qPrintable(QStringLiteral("ink at %1 is smaller than %2 × %3")
                       .arg(describe(ink))
                       .arg(least.width())
                       .arg(least.height())));
}

void tst_Artwork::staffBlankAreas_data()
{
    QTest::addColumn<QRect>("area");
    // Fills the gap between the bar lines ending at 872 and starting at 1360 exactly; moving
    // either means changing this area too.
    QTest::newRow("bar 3") << QRect(QPoint(873, 0), QPoint(1359, 348));
    QTest::newRow("free notes of bar 1") << QRect(QPoint(260, 0), QPoint(330, 348));
    QTest::newRow("free notes of bar 2") << QRect(QPoint(620, 0), QPoint(700, 348));
    QTest::newRow("free notes of bar 4") << QRect(QPoint(1420, 0), QPoint(1620, 348));
    QTest::newRow("left margin") << QRect(QPoint(0, 0), QPoint(29, 348));
    QTest::newRow("right margin") << QRect(QPoint(1819, 0), QPoint(1847, 348));
    // This area and the next meet the clef's allowed rows, 98 to 252, without a gap.
    QTest::newRow("above everything") << QRect(QPoint(0, 0), QPoint(1847, 97));
    QTest::newRow("below everything") << QRect(QPoint(0, 253), QPoint(1847, 348));
}

void tst_Artwork::staffBlankAreas()
{
    QFETCH(QRect, area);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Staff lines cross most of the areas, so their rows are left to staffPixels.
        if (onALine(y))
            continue;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = m_staff.pixelColor(x, y);
            QVERIFY2(c == white,
                qPrintable(
                    QStringLiteral("%1 is %2 off the staff lines").arg(where(x, y), c.name())));
        }
    }
}

void tst_Artwork::playPicture_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QColor>("colour");
    // The triangle's corners are at 31,13 and 31,68 and its tip at 80,41. At x 60 its upper side
    // is near y 29.6 and its lower side near y 52, so 33 is inside while 27 and 55 are outside.
    // Each corner is paired with a pink pixel right next to it, which fixes its position to the
    // pixel.
    QTest::newRow("top corner") << 31 << 13 << blue;
    QTest::newRow("bottom corner") << 31 << 68 << blue;
    QTest::newRow("tip") << 80 << 41 << blue;
    QTest::newRow("middle") << 50 << 41 << blue;
    QTest::newRow("inside, under the upper side") << 60 << 33 << blue;
    QTest::newRow("above the top corner") << 31 << 12 << pink;
    QTest::newRow("below the bottom corner") << 31 << 69 << pink;
    QTest::newRow("left of the upright side") << 30 << 41 << pink;
    QTest::newRow("right of the tip") << 81 << 41 << pink;
    QTest::newRow("above the upper side") << 60 << 27 << pink;
    QTest::newRow("below the lower side") << 60 << 55 << pink;
    QTest::newRow("top-left corner") << 0 << 0 << pink;
    QTest::newRow("bottom-right corner") << 99 << 79 << pink;
}

void tst_Artwork::playPicture()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QColor, colour);
    const QColor c = committed(QStringLiteral("play.png")).pixelColor(x, y);
    QVERIFY2(c == colour,
        qPrintable(QStringLiteral("%1 is %2, not %3").arg(where(x, y), c.name(), colour.name())));
}

void tst_Artwork::noteNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<QString>("sameGlyphAs");
    const std::array<const char *, 6> notes { "D5", "C5", "A4", "G4", "E4", "D4" };
    for (int row = 0; row < 6; ++row) {
        const QString normal = QStringLiteral("notename%1.png").arg(row);
        const QString chosen = QStringLiteral("chosen%1.png").arg(row);
        // The bar belongs to the first two rows, D5 and C5. A normal picture names no other to
        // compare with, and the empty name makes noteNames skip that step.
        QTest::addRow("row %d (%s), normal", row, notes[row])
            << normal << white << (row < 2) << QString();
        QTest::addRow("row %d (%s), chosen", row, notes[row])
            << chosen << cyan << (row < 2) << normal;
    }
}

void tst_Artwork::noteNames()
{
    QFETCH(QString, name);
    QFETCH(QColor, ground);
    QFETCH(bool, bar);
    QFETCH(QString, sameGlyphAs);
    const QImage picture = committed(name);
    // The bar's box ends at row 8 and the glyph's starts at row 11, so the two rows between must
    // show plain ground.
    const QRect glyphBox(QPoint(23, 11), QPoint(42, 32));
    const QRect barBox(QPoint(23, 6), QPoint(42, 8));

    // Nothing but the ground outside the glyph's box and the bar's.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (glyphBox.contains(x, y) || barBox.contains(x, y))
                continue;
            QVERIFY2(picture.pixelColor(x, y) == ground,
                qPrintable(QStringLiteral("%1 is %2 outside the glyph")
                               .arg(where(x, y), picture.pixelColor(x, y).name())));
        }
    }
    // All or nothing: with a bar, every pixel of its box must be black; without one, every pixel
    // must be the ground colour.
    for (int y = barBox.top(); y <= barBox.bottom(); ++y) {
        for (int x = barBox.left(); x <= barBox.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            QVERIFY2(bar ? isBlack(c) : c == ground,
                qPrintable(QStringLiteral("%1 is %2 where the bar %3")
                               .arg(where(x, y), c.name(), bar ? "must be" : "must not be")));
        }
    }

    // Line rows are a matter of the staff picture, so none are skipped here. The size limits leave
    // the glyph some room within its 20 by 22 box, and a missing glyph fails them with a size of
    // zero.
    const QRect ink = inkBox(picture, glyphBox, false);
    QVERIFY2(ink.width() >= 13 && ink.width() <= 17 && ink.height() >= 17 && ink.height() <= 21,
        qPrintable(QStringLiteral("glyph at %1").arg(describe(ink))));

    // Chosen or not, the glyph is the same: black laid over a different ground leaves the
    // same green in every pixel.
    if (!sameGlyphAs.isEmpty()) {
        const QImage normal = committed(sameGlyphAs);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // White and cyan both have a green of 255, whereas their reds are 255 and 0, so
                // green alone shows how much black covers a pixel. The tolerance of 1 is for
                // rounding.
                const int difference
                    = std::abs(picture.pixelColor(x, y).green() - normal.pixelColor(x, y).green());
                QVERIFY2(difference <= 1,
                    qPrintable(QStringLiteral("%1 differs from %2").arg(where(x, y), sameGlyphAs)));
            }
        }
    }
}

void tst_Artwork::pictureFiles_data()
{
    QTest::addColumn<QString>("jpeg");
    QTest::addColumn<QString>("png");
    for (int row = 0; row < 6; ++row) {
        // The tens digit tells normal from chosen and the units digit is the row: 23.jpg goes with
        // notename3.png, 33.jpg with chosen3.png.
        QTest::addRow("%d.jpg, row %d normal", 20 + row, row)
            << QStringLiteral("pictures/%1.jpg").arg(20 + row)
            << QStringLiteral("notename%1.png").arg(row);
        QTest::addRow("%d.jpg, row %d chosen", 30 + row, row)
            << QStringLiteral("pictures/%1.jpg").arg(30 + row)
            << QStringLiteral("chosen%1.png").arg(row);
    }
}

void tst_Artwork::pictureFiles()
{
    QFETCH(QString, jpeg);
    QFETCH(QString, png);
    const QImage decoded = committed(jpeg);
    const QImage original = committed(png);
    // Has to come before the loops, which use the JPEG's width and height to read pixels from both
    // pictures.
    QCOMPARE(decoded.size(), original.size());
    // Compression blurs the glyph's edges a little and nothing more. The colour is kept at half
    // resolution, which tints the edges between black and cyan the most; a wrong glyph or
    // ground would differ by far more.
    constexpr int largest = 96;
    // This catches what the limit for a single pixel lets through: a ground that is off by 10
    // everywhere stays far below 96 but averages about 10.
    constexpr double averageAllowed = 6;
    qint64 total = 0;
    for (int y = 0; y < decoded.height(); ++y) {
        for (int x = 0; x < decoded.width(); ++x) {
            const QColor a = decoded.pixelColor(x, y);
            const QColor b = original.pixelColor(x, y);
            // The channel that differs most counts for the pixel, so an error in one colour is not
            // thinned out by the other two.
            const int difference = std::max({ std::abs(a.red() - b.red()),
                std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
            QVERIFY2(difference <= largest,
                qPrintable(QStringLiteral("%1 is %2 in the JPEG, %3 in the PNG")
                               .arg(where(x, y), a.name(), b.name())));
            total += difference;
        }
    }
    const double average = double(total) / (decoded.width() * decoded.height());
    QVERIFY2(average <= averageAllowed,
        qPrintable(QStringLiteral("average difference %1").arg(average)));
}

void tst_Artwork::regenerated_data()
{
    QTest::addColumn<QString>("name");
    // The names exist only once initTestCase has run, which Qt Test does before it asks for any
    // rows.
    for (const QString &name : m_freshNames)
        QTest::newRow(qPrintable(name)) << name;
}

void tst_Artwork::regenerated()
{
    QFETCH(QString, name);
    const QString fresh = m_fresh.filePath(name);
    // These two kinds are compared byte for byte. Pictures are decoded and compared by pixel
    // instead, so a file that is merely compressed differently still passes.
    if (name.endsWith(QLatin1String(".svg")) || name.endsWith(QLatin1String(".bin"))) {
        QFile a(fresh);
        QFile b(assets + QLatin1Char('/') + name);
        QVERIFY(a.open(QIODevice::ReadOnly));
        QVERIFY2(b.open(QIODevice::ReadOnly), qPrintable(name + QStringLiteral(" not committed")));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(name + QStringLiteral(" differs")));
        return;
    }
    const QImage drawn = QImage(fresh).convertToFormat(QImage::Format_ARGB32);
    const QImage kept = committed(name);
    QVERIFY2(!kept.isNull(), qPrintable(name + QStringLiteral(" is not committed")));
    // Equal sizes keep the pixel reads below within both pictures.
    QCOMPARE(kept.size(), drawn.size());
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // Exact, alpha included, for the JPEGs as well: both sides here come from the
            // generator's own files, so there is no compression loss to allow for between them.
            QVERIFY2(drawn.pixel(x, y) == kept.pixel(x, y),
                qPrintable(QStringLiteral("%1 differs at %2").arg(name, where(x, y))));
        }
    }
}

// Runs without a GUI application, and so without a display. QImage works that way, but QPixmap
// would not, so the tests must keep to QImage.
QTEST_GUILESS_MAIN(tst_Artwork)
#include "tst_artwork.moc"
