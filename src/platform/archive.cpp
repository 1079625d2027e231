/*
 * Reads and writes a document's bytes in a QByteArray the caller owns, which must outlive the
 * archive. Numbers are stored little-endian in fixed sizes, and text is read by the line. A short
 * Read sets a failure flag that makes later Reads fail too, so a loader can read its fields and
 * test IsFailed once at the end, as CDocument::OnOpenDocument does.
 */
#include <halvo/framework.h>

#include <QtEndian>

#include <cstring>

CArchive::CArchive(QByteArray* bytes, Mode mode) : m_bytes(bytes), m_mode(mode) {}

bool CArchive::AtEnd() const {
    return m_position >= m_bytes->size();
}

// Returns null only for an unusable buffer or at the end of the data; an empty line gives an empty
// string. With limit 4, "ABCDEF" leaves "ABC".
char* CArchive::ReadString(char* buffer, unsigned int limit) {
    if (!buffer || limit == 0)
        return nullptr;
    buffer[0] = '\0';
    if (AtEnd())
        return nullptr;
    const char* data = m_bytes->constData();
    const int size = static_cast<int>(m_bytes->size());
    unsigned int kept = 0;
    while (m_position < size) {
        const char c = data[m_position++];
        if (c == '\n')
            break;
        if (c == '\r') {
            if (m_position < size)
                ++m_position;
            break;
        }
        // Past the limit the rest of the line is dropped, so the next field
        // still starts on the next line.
        if (kept + 1 < limit)
            buffer[kept++] = c;
    }
    buffer[kept] = '\0';
    return buffer;
}

// Adds neither a terminator nor a line end; the caller supplies the line end that ReadString looks
// for.
void CArchive::WriteString(const char* text) {
    if (text)
        m_bytes->append(text, static_cast<qsizetype>(std::strlen(text)));
}

bool CArchive::Read(void* data, unsigned int count) {
    // The sum is formed in 64 bits, so a large count cannot wrap past the test.
    if (m_bFailed || m_position + static_cast<qint64>(count) > m_bytes->size()) {
        m_bFailed = true;
        std::memset(data, 0, count);
        // Moving to the end makes ReadString stop as well, though it does not look at the flag.
        m_position = static_cast<int>(m_bytes->size());
        return false;
    }
    std::memcpy(data, m_bytes->constData() + m_position, count);
    m_position += static_cast<int>(count);
    return true;
}

void CArchive::Write(const void* data, unsigned int count) {
    m_bytes->append(static_cast<const char*>(data), static_cast<qsizetype>(count));
}

CArchive& CArchive::operator<<(std::int32_t value) {
    const std::int32_t le = qToLittleEndian(value);
    Write(&le, sizeof le);
    return *this;
}

CArchive& CArchive::operator<<(std::uint64_t value) {
    const std::uint64_t le = qToLittleEndian(value);
    Write(&le, sizeof le);
    return *this;
}

CArchive& CArchive::operator>>(std::int32_t& value) {
    std::int32_t le = 0;
    Read(&le, sizeof le);
    value = qFromLittleEndian(le);
    return *this;
}

CArchive& CArchive::operator>>(std::uint64_t& value) {
    std::uint64_t le = 0;
    Read(&le, sizeof le);
    value = qFromLittleEndian(le);
    return *this;
}
