// Reads a P&ID exchange file (a PlantModel document) into a CPidDrawing in
// one pass. Files that are not such XML, are cut short, too large, too
// deeply nested or hold too much give false with a message for the user;
// time and memory stay bounded by the limits.
#pragma once

#include "preview/pid_drawing.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct CPreviewLimits {
    std::int64_t m_maxBytes = 64LL << 20;
    std::int64_t m_maxElements = 4'000'000;
    int m_maxDepth = 200;
    std::int64_t m_maxPoints = 4'000'000;
    // Primitives, items and presentations together.
    std::int64_t m_maxParts = 500'000;
    // Primitives drawn once every item has been given its symbol.
    std::int64_t m_maxDrawn = 4'000'000;
    int m_maxTextLength = 2000;
};

class CPidReader {
public:
    explicit CPidReader(const CPreviewLimits& limits = CPreviewLimits()) : m_limits(limits) {}

    // The drawing is filled afresh; on false it is left empty and error
    // says why there is no preview.
    bool Read(const QByteArray& bytes, CPidDrawing& drawing, QString& error) const;
    // The same for a file: a regular file no larger than the byte limit.
    bool ReadFile(const QString& path, CPidDrawing& drawing, QString& error) const;

    // Millimetres per unit for a PlantInformation@Units text; 0 when unknown.
    static double MillimetresPerUnit(const QString& units);

private:
    CPreviewLimits m_limits;
};
