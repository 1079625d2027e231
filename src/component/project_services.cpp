// The current project and scenario, and each project's directory, from
// projects.ini: [Current] Project=, Scenario=; [Directories] <project>=<folder>.
#include "component/settings_store.h"
#include "platform/buffer_copy.h"

#include <halvo/component.h>

namespace {

// Callers hand working texts of 260 characters; a length of 0 means that.
constexpr int kWorkingText = 260;

int Capacity(int length) {
    return length > 0 ? length : kWorkingText;
}

const QString kFile = QStringLiteral("projects.ini");

} // namespace

int CZaOxaLib::GetCurrentProjectScenario(char* project, char* scenario) {
    bool hasProject = false;
    bool hasScenario = false;
    const QString name =
        SettingsStore::Read(kFile, QStringLiteral("Current"), QStringLiteral("Project"), &hasProject);
    const QString scene =
        SettingsStore::Read(kFile, QStringLiteral("Current"), QStringLiteral("Scenario"), &hasScenario);
    const bool current = hasProject && !name.trimmed().isEmpty();
    CopyToBuffer(current ? name.toStdString() : std::string(), project, kWorkingText);
    CopyToBuffer(current && hasScenario ? scene.toStdString() : std::string(), scenario, kWorkingText);
    return current && project ? 1 : 0;
}

int CZaOxaLib::GetProjectDir(const char* project, char* directory, int directoryLength, char* /*scenario*/,
                             int /*scenarioLength*/) {
    if (!directory)
        return 0;
    const int capacity = Capacity(directoryLength);
    CopyToBuffer("", directory, capacity);
    const QString name = QString::fromUtf8(project ? project : "").trimmed();
    if (name.isEmpty())
        return 0;
    // Project names behave without regard to case, like the rest of the suite.
    const QString group = QStringLiteral("Directories");
    QString key;
    for (const QString& candidate : SettingsStore::Keys(kFile, group)) {
        if (candidate == name) {
            key = candidate;
            break;
        }
        if (key.isEmpty() && candidate.compare(name, Qt::CaseInsensitive) == 0)
            key = candidate;
    }
    if (key.isEmpty())
        return 0;
    bool found = false;
    const QString folder = SettingsStore::Read(kFile, group, key, &found);
    if (!found || folder.isEmpty())
        return 0;
    CopyToBuffer(folder.toStdString(), directory, capacity);
    return 1;
}
