// The path helpers on fuzzed texts, and the file operations on fuzzed keys
// in a sandbox: whatever the key, nothing outside the library folder is
// created, changed or removed.
#include "fuzz_support.h"

#include "locations/path_helpers.h"
#include "platform/file_system.h"

#include <QDirIterator>

#include <map>

using namespace halvo_fuzz;

namespace {

// Every file and folder under root but below skip, with its contents.
std::map<std::string, QByteArray> Snapshot(const std::string& root, const std::string& skip) {
    std::map<std::string, QByteArray> seen;
    QDirIterator it(QString::fromStdString(root),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        if (path.rfind(skip, 0) == 0)
            continue;
        seen[path] = QFileInfo(QString::fromStdString(path)).isFile() ? ReadBytes(path) : QByteArray("<dir>");
    }
    return seen;
}

void CheckSplit(const std::string& text) {
    const CPathParts parts = SplitPath(text.c_str());
    Check(parts.drive + parts.folder + parts.name + parts.extension == text, "a split loses characters",
          text);
    Check(GetFileNameFromPath(text.c_str()) == parts.name + parts.extension, "name and extension differ");
    Check(GetFileTitleFromPath(text.c_str()) == parts.name, "the title differs from the split");
    const std::string folder = GetFolderFromPath(text.c_str());
    Check(text.rfind(folder, 0) == 0 || folder.empty(), "the folder is no prefix of the path", text);
    const std::string joined = JoinFolderAndFile(folder.c_str(), GetFileNameFromPath(text.c_str()).c_str());
    Check(joined.size() <= text.size() + 1, "a join grew the path", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CInput input(data, size);
    const uint8_t op = input.Byte();
    const std::string key = input.CText(120);
    const std::string other = input.CText(120);
    CheckSplit(key);
    CheckSplit(other);
    CFileSystem::HasParentReference(key.c_str());

    const std::string box = ScratchFolder() + "/box";
    const std::string lib = box + "/lib";
    static bool laid = false;
    if (!laid) {
        ResetFolder(box);
        ResetFolder(lib);
        ResetFolder(box + "/outside");
        WriteBytes(box + "/outside/sentinel.xml", "keep");
        WriteBytes(box + "/sentinel.xml", "keep");
        laid = true;
    }
    // The library's own files, as they are before each input.
    ResetFolder(lib);
    ResetFolder(lib + "/sub");
    WriteBytes(lib + "/a.xml", "a");
    WriteBytes(lib + "/sub/b.xml", "b");
    const std::map<std::string, QByteArray> before = Snapshot(box, lib + "/");

    // As the module composes a key's path: the folder, a backslash, the key.
    // Callers let only plain names through; the boundary refuses ".." itself.
    const std::string path = lib + "\\" + key;
    const std::string second = lib + "\\" + other;
    const bool plain = CFileSystem::IsSafeKey(key.c_str());
    if (plain || CFileSystem::HasParentReference(key.c_str())) {
        switch (op % 6) {
        case 0:
            CFileSystem::CopyFile((lib + "\\a.xml").c_str(), path.c_str(), true);
            break;
        case 1:
            CFileSystem::CopyFile((lib + "\\a.xml").c_str(), path.c_str(), false);
            break;
        case 2:
            CFileSystem::WriteFileAtomic(path.c_str(), "w");
            break;
        case 3:
            CFileSystem::RenameFile((lib + "\\a.xml").c_str(), path.c_str());
            if (CFileSystem::IsSafeKey(other.c_str()))
                CFileSystem::RenameFile(path.c_str(), second.c_str());
            break;
        case 4:
            CFileSystem::RemoveFile(path.c_str());
            break;
        case 5: {
            bool ok = false;
            CFileSystem::ReadFile(path.c_str(), &ok);
            CFileSystem::ListFolder(path.c_str(), &ok);
            CFileSystem::Exists(path.c_str());
            break;
        }
        }
    }
    Check(Snapshot(box, lib + "/") == before, "a key reached outside the library folder", key);
    return 0;
}
