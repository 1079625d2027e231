// Shared pieces of the fuzz targets: a scratch folder of the process, a
// window system for the targets that make controls, an answerer that turns
// every dialog down, and a check that stops the run with a message.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvo_fuzz {

// A fresh folder for this process (under $TMPDIR, else /dev/shm or /tmp),
// removed when the process ends.
const std::string& ScratchFolder();

// A QApplication on the offscreen platform and the answerer, made once.
void InitWidgets();
// The message boxes the answerer has seen so far.
int MessageBoxCount();

// Writes bytes to a file (created or replaced in place).
void WriteBytes(const std::string& path, std::string_view bytes);
QByteArray ReadBytes(const std::string& path, bool* ok = nullptr);
// Removes everything inside folder, then makes it again.
void ResetFolder(const std::string& folder);

// Stops the process with a message when ok is false; libFuzzer keeps the input.
void Check(bool ok, const char* what, const std::string& detail = std::string());

// Takes the input apart: a byte, a text of a length given by a byte, the rest.
class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string Text(size_t maxLength = 255);
    // The same, ending at a NUL byte, as the module's 8-bit texts do.
    std::string CText(size_t maxLength = 255);
    std::string Rest();

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace halvo_fuzz
