// What a screen of more device pixels to the unit shows: the pictures drawn from the sources
// of its scale, the icons sharp, and the menus' items inside their rows. CMakeLists.txt runs
// these tests, and the label fit, once for each factor of the table below.
#include "ServiceFixture.h"
#include "branding/AboutPanel.h"
#include "messaging/MessageViewer.h"
#include "resources/ResourceFiles.h"
#include "shell/MenuWindow.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"
#include "window/Canvas.h"
#include "window/DesktopNotifier.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// A factor the tests run at (QT_SCALE_FACTOR), and the pictures it is to show: drawn from the
// 2x sources from 1.5 up.
struct Factor {
    qreal factor;
    int sourceScale;
};
constexpr Factor factors[] = {{1, 1}, {1.5, 2}, {2, 2}};

const Factor* thisRun() {
    for (const Factor& row : factors) {
        if (qFuzzyCompare(row.factor, qApp->devicePixelRatio()))
            return &row;
    }
    return nullptr;
}

// The mean difference per colour channel between what is shown and a source picture taken to
// the same pixels, over the pixels the source covers whole.
double distance(const QImage& shown, const QImage& source) {
    const QImage fitted = source.convertToFormat(QImage::Format_ARGB32)
                              .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage seen = shown.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int channels = 0;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb want = fitted.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            const QRgb got = seen.pixel(x, y);
            sum += std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                   std::abs(qBlue(want) - qBlue(got));
            channels += 3;
        }
    }
    return channels ? sum / channels : 255;
}

QImage source(ResourceKind kind, int id, int scale) {
    return QImageReader(resourcePath(kind, id, scale)).read();
}

// Logged in as Ann, with a desktop notifier (on no bus) so that the tray menu carries its
// check item.
class ScalingTest : public LoggedInFixture {
protected:
    void SetUp() override {
        run = thisRun();
        ASSERT_NE(run, nullptr) << "no row for the factor " << qApp->devicePixelRatio();
        platform.notifier = &notifier;
        LoggedInFixture::SetUp();
    }

    // The menu's black outline runs to the window's edges, to its last pixels; every item with
    // a text is drawn inside its row (the text 5 in from the left, clear of the 9-unit check box
    // 2 in from the right or the arrow in the last 6), and every row lies inside the outline and
    // the window's round shape.
    static void expectDrawnWhole(MenuWindow& menu) {
        const QImage shot = menu.grab().toImage();
        const int w = shot.width();
        const int h = shot.height();
        for (QPoint at :
             {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
            EXPECT_EQ(shot.pixelColor(at), toQColor(skin::black()))
                << "outline at " << at.x() << "," << at.y() << " of " << w << " x " << h;
        const QFontMetricsF metrics(skin::programFont());
        const QRect inside = menu.rect().adjusted(4, 4, -4, -4);
        for (const MenuItem& item : menu.items()) {
            if (item.separator() || item.text.isEmpty())
                continue;
            const QString text = QString::fromStdString(item.text.str());
            SCOPED_TRACE("\"" + item.text.str() + "\"");
            EXPECT_TRUE(inside.contains(item.rect));
            EXPECT_TRUE(menu.mask().contains(item.rect));
            qreal room = item.rect.width() - 5;
            if (item.checkable)
                room -= 9 + 2 + 2;
            if (!item.subMenu.empty())
                room -= 6;
            EXPECT_LE(metrics.horizontalAdvance(text), room);
            EXPECT_LE(metrics.height(), item.rect.height());
        }
    }
    // Opens a menu as the trigger does and checks it while it is open; false when none opened.
    bool checkMenu(const std::function<void()>& trigger) {
        bool opened = false;
        MenuWindow::setOpenedHook([&](MenuWindow& menu) {
            opened = true;
            expectDrawnWhole(menu);
            menu.closeMenu();
        });
        trigger();
        pump();
        MenuWindow::setOpenedHook(nullptr);
        return opened;
    }

    const Factor* run = nullptr;
    DesktopNotifier notifier{QDBusConnection(QString())};
};

TEST_F(ScalingTest, PicturesShowTheSourcesOfTheScreensScale) {
    // A viewer of a message to Ann, for its close cross, and the about panel, for the logo.
    MessageViewer* viewer = openReceivedMessage();
    ASSERT_NE(viewer, nullptr);
    QWidget* cross = viewer->control(MessageViewer::closeId);
    ASSERT_NE(cross, nullptr);
    showPanel(AboutPanel::templateId);
    Panel* about = main().findPanel(AboutPanel::templateId);
    ASSERT_NE(about, nullptr);
    SkinButton* status = main().statusButton();
    // The about panel's poll has ended: the light shows the idle picture again.
    ASSERT_TRUE(waitForIdle());

    // Each picture where it is drawn, in the window that draws it.
    struct Case {
        const char* what;
        QWidget* window;
        QRect area;
        ResourceKind kind;
        int id;
    } cases[] = {
        {"the status light (logged in)", &main(),
         QRect(status->mapTo(&main(), QPoint(2, 2)), status->size() - QSize(4, 4)),
         ResourceKind::Gif, 134},
        {"the viewer's close cross", viewer,
         QRect(cross->mapTo(viewer, QPoint(3, 3)), cross->size() - QSize(5, 5)),
         ResourceKind::Bitmap, 145},
        {"the about panel's logo", about, QRect(AboutPanel::logoAt, QSize(100, 20)),
         ResourceKind::Gif, AboutPanel::logoGif},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage shot = c.window->grab().toImage();
        ASSERT_EQ(shot.size(), (QSizeF(c.window->size()) * run->factor).toSize());
        const QRectF area(c.area);
        const QImage shown =
            shot.copy(QRectF(area.topLeft() * run->factor, area.size() * run->factor).toRect());

        const double fromWanted = distance(shown, source(c.kind, c.id, run->sourceScale));
        const double fromOther = distance(shown, source(c.kind, c.id, 3 - run->sourceScale));
        EXPECT_LT(fromWanted, fromOther) << "it looks more like the " << 3 - run->sourceScale
                                         << "x picture than the " << run->sourceScale << "x one";
        // At a whole factor every pixel is the source's own.
        if (run->factor == std::floor(run->factor)) {
            EXPECT_EQ(fromWanted, 0);
        }
    }
}

TEST_F(ScalingTest, IconsAreDrawnFromSourcesOfTheirPixels) {
    // The tray's sizes: as many pixels as the screen has there, at 2 the 2x icon's own.
    for (int units : {16, 32}) {
        SCOPED_TRACE(units);
        const QImage drawn = main().windowIcon().pixmap(QSize(units, units)).toImage();
        ASSERT_EQ(drawn.size(), (QSizeF(units, units) * run->factor).toSize());
        if (run->factor != 2)
            continue;
        QImageReader reader(resourcePath(ResourceKind::Icon, 150, 2));
        QImage source;
        for (int i = 0; i < reader.imageCount() && source.size() != drawn.size(); ++i) {
            reader.jumpToImage(i);
            source = reader.read();
        }
        ASSERT_EQ(source.size(), drawn.size());
        EXPECT_EQ(distance(drawn, source), 0);
    }
}

TEST_F(ScalingTest, TheStatusMenuAndTheTrayMenuAreDrawnWhole) {
    EXPECT_TRUE(checkMenu([&] { main().post(MSG_CTRL_ENTER, main().statusButtonId, 1); }))
        << "the status menu did not open";
    EXPECT_TRUE(checkMenu([&] { tray.clicked(TrayIcon::Click::Right); }))
        << "the tray menu did not open";
}

} // namespace
