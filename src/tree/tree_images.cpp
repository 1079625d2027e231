/*
 * Draws the tree's icons from the SVG images in the program's resources, each as a 16 by 16 pixmap
 * in a normal and a selected variant.
 */
#include "tree/tree_images.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <string>

// The resources live in an object library, so nothing guarantees their
// static registration ran; registering them here does.
static void InitHalvoResources() {
    Q_INIT_RESOURCE(halvo);
}

namespace {

QPixmap Render(const char* name) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/halvo/icons/%1.svg").arg(QLatin1String(name)));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, 16, 16));
    return pixmap;
}

} // namespace

std::vector<QIcon> LoadTreeImages() {
    static const bool registered = (InitHalvoResources(), true);
    (void)registered;
    // A name's place here is its icon's index in the result, so "padlock" is 2, and reordering the
    // names shifts the indexes. Each name also needs a drawing with "-selected" after it.
    static const char* const names[] = {"category", "file",   "padlock", "root",
                                        "listed",   "unused", "missing", "drive"};
    std::vector<QIcon> icons;
    for (const char* name : names) {
        QIcon icon;
        icon.addPixmap(Render(name), QIcon::Normal);
        icon.addPixmap(Render((std::string(name) + "-selected").c_str()), QIcon::Selected);
        icons.push_back(icon);
    }
    return icons;
}
