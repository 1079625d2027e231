/*
 * Builds icons from the module's embedded SVG resources, rendering each picture twice at 16 x 16,
 * plain and "-selected"; LoadTreeImages goes through LoadImagePair once for each tree picture.
 */
#include "dialogs/library_images.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <string>

// The resources live in an object library, so nothing guarantees their
// static registration ran; registering them here does.
static void InitHalvoResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the
    // unnamed one below.
    Q_INIT_RESOURCE(halvo);
}

namespace {

QPixmap Render(const std::string& name) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/halvo/%1.svg").arg(QString::fromStdString(name)));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, 16, 16));
    return pixmap;
}

} // namespace

QIcon LoadImagePair(const char* name) {
    static const bool registered = (InitHalvoResources(), true);
    (void)registered;
    QIcon icon;
    icon.addPixmap(Render(name), QIcon::Normal);
    icon.addPixmap(Render(std::string(name) + "-selected"), QIcon::Selected);
    return icon;
}

std::vector<QIcon> LoadTreeImages() {
    // The order must match the TREE_IMAGE_ constants: "missing" at index 6 serves image 12, since
    // 12 / 2 = 6.
    static const char* const names[] = {"category", "file",   "padlock", "root",
                                        "listed",   "unused", "missing", "drive"};
    std::vector<QIcon> icons;
    for (const char* name : names)
        icons.push_back(LoadImagePair((std::string("icons/") + name).c_str()));
    return icons;
}
