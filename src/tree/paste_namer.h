// Free names for the files a paste copies into a library folder. The folder
// is listed once per paste instead of once per candidate; the series is the
// one GetNextAvailableFileName walks ("Pump.xml", "# (2) of Pump.xml", ...),
// names compared ignoring case.
#pragma once

#include <QSet>
#include <QString>

#include <functional>
#include <string>

class CPasteNamer {
public:
    // folder as the module composes it (backslashes).
    explicit CPasteNamer(std::string folder);

    // The n-th name of the series for the key: n 1 is the key itself.
    static std::string Candidate(const std::string& key, int n);
    // Folder and key with "%s\\%s".
    std::string PathOf(const std::string& key) const;

    // The first name of the key's series that is neither on disk at listing
    // time nor taken since.
    std::string FreeName(const std::string& key) const;
    void MarkTaken(const std::string& name);

    // Copies sourcePath into the folder under the first free name, never
    // replacing a file; a name that turns out to be taken meanwhile is
    // skipped. Returns the name used; copied tells whether the file is there.
    // beforeCopy, when given, is told each path just before it is tried.
    std::string CopyUnderFreeName(const std::string& sourcePath, const std::string& key, bool* copied,
                                  const std::function<void(const std::string&)>& beforeCopy = {});

private:
    static QString Folded(const std::string& name);

    std::string m_folder;
    QSet<QString> m_taken;
};
