/*
 * Turns an SVG symbol into recorded painter commands with bounds, an origin and, where its lines
 * are wide, a scale in millimetres. Read checks the file and passes its bytes to FromBytes, which
 * has Filter clean them, renders the outcome into a QPicture and fills the symbol. Filter copies
 * the XML token by token without the editor's layers and gathers the origin's mark and the stroke
 * widths in the same pass. A failure at any step gives false and a message for the caller.
 */
#include "preview/symbol_svg.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxDepth = 100;
constexpr double kLineMm = 0.25;

bool EditorLayer(QStringView layer, bool& origin) {
    // origin is set on each call. An element without a layer attribute compares as empty text and
    // is no editor layer.
    origin = layer.compare(u"Origo", Qt::CaseInsensitive) == 0;
    return origin || layer.compare(u"Label", Qt::CaseInsensitive) == 0 ||
           layer.compare(u"Connection", Qt::CaseInsensitive) == 0;
}

// Stroke widths, as attributes and in style rules.
void TakeStrokeWidths(QStringView text, std::vector<double>& widths) {
    for (qsizetype at = text.indexOf(u"stroke-width"); at >= 0; at = text.indexOf(u"stroke-width", at + 1)) {
        // 12 is the length of the name. From "stroke-width: 2.5px" this reads 2.5 and leaves the
        // unit; a value that does not start with a digit or point, such as "inherit", gives no
        // number and is passed over.
        qsizetype i = at + 12;
        while (i < text.size() && (text[i] == u':' || text[i] == u' ' || text[i] == u'=' || text[i] == u'"'))
            ++i;
        qsizetype end = i;
        while (end < text.size() && (text[end].isDigit() || text[end] == u'.'))
            ++end;
        bool ok = false;
        const double v = text.mid(i, end - i).toDouble(&ok);
        if (ok && v > 0)
            widths.push_back(v);
    }
}

// What one pass of Filter yields; m_mark means something only when m_marked is set.
struct CFiltered {
    QByteArray m_svg;
    QPointF m_mark;
    bool m_marked = false;
    std::vector<double> m_strokes;
};

// The SVG without the editor's layers, the centre of the origin's mark and
// its lines' widths.
bool Filter(const QByteArray& bytes, CFiltered& f, QString& error) {
    QByteArray& out = f.m_svg;
    QPointF& mark = f.m_mark;
    bool& marked = f.m_marked;
    QXmlStreamReader reader(bytes);
    reader.setEntityExpansionLimit(1024);
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    int depth = 0;
    marked = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The document type is not copied to the output. An Invalid token ends the loop, and
        // hasError below reports it.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::Invalid)
            continue;
        // The rules of a style element arrive as character data, so text is searched as well.
        if (token == QXmlStreamReader::Characters && f.m_strokes.size() < 4096)
            TakeStrokeWidths(reader.text(), f.m_strokes);
        if (token == QXmlStreamReader::StartElement) {
            // The root has depth 1, so 100 nested elements pass and the next one fails.
            if (++depth > kMaxDepth) {
                error = QStringLiteral("it nests elements too deeply");
                return false;
            }
            const QStringView stroke = reader.attributes().value(QLatin1StringView("stroke-width"));
            // The bare value is put behind its name because TakeStrokeWidths looks for the name.
            if (!stroke.isEmpty() && f.m_strokes.size() < 4096)
                TakeStrokeWidths(QStringLiteral("stroke-width=%1").arg(stroke), f.m_strokes);
            const QStringView style = reader.attributes().value(QLatin1StringView("style"));
            if (!style.isEmpty() && f.m_strokes.size() < 4096)
                TakeStrokeWidths(style, f.m_strokes);
            bool origin = false;
            if (EditorLayer(reader.attributes().value(QLatin1StringView("layer")), origin)) {
                // Its subtree is left out; the origin's mark is a small
                // circle or ellipse at the origin.
                int inner = 1;
                // inner starts at 1 for the layer element itself, so the loop stops at its end
                // tag: a layer holding one circle goes 1, 2, 1, 0.
                while (inner > 0 && !reader.atEnd()) {
                    const QXmlStreamReader::TokenType t = reader.readNext();
                    if (t == QXmlStreamReader::EndElement)
                        --inner;
                    else if (t == QXmlStreamReader::StartElement) {
                        ++inner;
                        const QXmlStreamAttributes a = reader.attributes();
                        if (origin && !marked &&
                            (reader.name() == u"ellipse" || reader.name() == u"circle")) {
                            bool okX = false, okY = false;
                            const double x = a.value(QLatin1StringView("cx")).toDouble(&okX);
                            const double y = a.value(QLatin1StringView("cy")).toDouble(&okY);
                            // A missing or unreadable coordinate makes no mark, and a later circle
                            // may still give it; the first usable one counts.
                            if (okX && okY && std::isfinite(x) && std::isfinite(y)) {
                                mark = QPointF(x, y);
                                marked = true;
                            }
                        }
                    }
                }
                // The inner loop has consumed the layer's end tag, so its level is given back
                // here. Neither of its tags is written, which keeps the output balanced.
                --depth;
                continue;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
        writer.writeCurrentToken(reader);
    }
    // Input that is cut short also ends here, as an error of the reader.
    if (reader.hasError()) {
        error = QStringLiteral("it is not well-formed XML: %1 (line %2)")
                    .arg(reader.errorString().left(200))
                    .arg(reader.lineNumber());
        return false;
    }
    return true;
}

} // namespace

bool CSymbolSvg::FromBytes(const QByteArray& bytes, bool origoFile, CSymbolSvg& symbol, QString& error) {
    // Reset first, so a failure further down leaves no values of an earlier symbol.
    symbol = CSymbolSvg();
    if (bytes.size() > kMaxBytes) {
        error = QStringLiteral("the file is larger than 4 MB");
        return false;
    }
    CFiltered f;
    if (!Filter(bytes, f, error))
        return false;
    QSvgRenderer renderer(f.m_svg);
    if (!renderer.isValid()) {
        error = QStringLiteral("it is not an SVG drawing");
        return false;
    }
    QRectF box = renderer.viewBoxF();
    // Without a usable view box the renderer's default size serves, placed at 0,0.
    if (!(box.width() > 0 && box.height() > 0) || !std::isfinite(box.width()) || !std::isfinite(box.height()))
        box = QRectF(QPointF(0, 0), QSizeF(renderer.defaultSize()));
    if (!(box.width() > 0 && box.height() > 0)) {
        error = QStringLiteral("it has no size");
        return false;
    }
    QPicture picture;
    {
        // The painter must be gone before the picture's data is read, since its end completes the
        // recording; hence the block. Drawing into the view box itself keeps the picture in the
        // same units as the bounds.
        QPainter painter(&picture);
        renderer.render(&painter, box);
    }
    symbol.m_picture = QByteArray(picture.data(), static_cast<qsizetype>(picture.size()));
    symbol.m_bounds = box;
    // An _Origo file has its origin at 0,0, whatever marks it holds; otherwise the mark counts,
    // then the centre. An unmarked box of 40 by 20 at 0,0 gives 20,10.
    symbol.m_origin = origoFile ? QPointF(0, 0) : f.m_marked ? f.m_mark : box.center();
    if (!f.m_strokes.empty()) {
        // Lines units wide: the units are not millimetres. The size the file
        // gives itself is no guide (exporters write zoomed sizes); the
        // library's lines are a quarter millimetre wide.
        std::nth_element(f.m_strokes.begin(), f.m_strokes.begin() + f.m_strokes.size() / 2,
                         f.m_strokes.end());
        // The middle width, so a few odd lines do not decide: 1, 2, 2, 10 gives 2. A width of 5
        // makes a unit 0.25 / 5 = 0.05 mm; widths up to 1 leave the default scale.
        const double stroke = f.m_strokes[f.m_strokes.size() / 2];
        if (stroke > 1)
            symbol.m_unitMm = kLineMm / stroke;
    }
    return true;
}

bool CSymbolSvg::Read(const QString& path, CSymbolSvg& symbol, QString& error) {
    const QFileInfo info(path);
    // Asked before opening, because opening a pipe could block.
    if (!info.isFile()) {
        error = QStringLiteral("it is not a regular file");
        return false;
    }
    if (info.size() > kMaxBytes) {
        error = QStringLiteral("the file is larger than 4 MB");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the file cannot be read");
        return false;
    }
    const bool origo = info.completeBaseName().endsWith(QStringLiteral("_Origo"), Qt::CaseInsensitive);
    // One byte more than the limit is read, so a file that has grown since the size check is
    // refused by FromBytes instead of being cut.
    return FromBytes(file.read(kMaxBytes + 1), origo, symbol, error);
}
