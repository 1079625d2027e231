// halvo: the module's default look-up and editing functions for scripts and
// library administrators. Every look-up calls one exported function; the
// edits call the table edits those are built on, which tell how they ended.
#include "arguments.h"
#include "component/ascii_text.h"
#include "defaults/default_locations.h"
#include "defaults/default_table_edit.h"
#include "locations/path_helpers.h"
#include "platform/lock_wait.h"
#include "preview_command.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Printed to standard output by RunCommand for --help or the word help; Usage only points to it.
// The command names, options and exit statuses are repeated here by hand, so a change to the
// commands table in RunCommand or to the exit statuses must be made here as well.
const char* const kHelp = "Usage: halvo COMMAND [OPTIONS] ARGUMENTS\n"
                          "\n"
                          "Looks up and edits the default assignments of the P&ID drawing and the\n"
                          "volumetric-model (VM) libraries. Locations come from the settings folder\n"
                          "($HALVO_SETTINGS_DIR, else ~/.config/halvo); edits go to the current project.\n"
                          "\n"
                          "Commands:\n"
                          "  locations\n"
                          "      The system, user and project folders and table files.\n"
                          "  default [--vm] COMPONENT NAME=VALUE...\n"
                          "      The default file of COMPONENT for the parameter values, merged over\n"
                          "      the project, user and system levels.\n"
                          "  conditions [--vm] COMPONENT\n"
                          "      Every merged entry of COMPONENT: condition, level (1 system, 2 user,\n"
                          "      3 project) and file, separated by tabs.\n"
                          "  set-default [--vm] COMPONENT FILE NAME=VALUE...\n"
                          "      Makes FILE (only its file name is stored) the project default for the\n"
                          "      condition that the parameter values select.\n"
                          "  remove-default COMPONENT NAME=VALUE...\n"
                          "      Removes the project P&ID entry that the parameter values select.\n"
                          "  remove-default-file COMPONENT FILE\n"
                          "  remove-default-file --all COMPONENT\n"
                          "      Removes the project P&ID entries that name FILE (ignoring case), or\n"
                          "      all entries of COMPONENT.\n"
                          "  parameters [--vm] COMPONENT\n"
                          "      The parameters of COMPONENT (name and units, separated by a tab),\n"
                          "      from the system table, else the user table.\n"
                          "  preview FILE -o OUT [--width N] [--symbols DIR]... [--json]\n"
                          "      Draws the P&ID drawing FILE into OUT: a PNG (or another image format\n"
                          "      by its extension) N pixels wide (default 1200), or an SVG sized like\n"
                          "      the sheet when OUT ends in .svg. Symbols the file names only by\n"
                          "      registration number come from each DIR in turn, then from the\n"
                          "      PIDSymbolsDir setting's folders (separated by ';').\n"
                          "\n"
                          "Options:\n"
                          "  --vm        the volumetric-model library instead of the P&ID library\n"
                          "  --json      machine-readable output on standard output\n"
                          "  --composed  paths as the module composes them (with backslashes)\n"
                          "  --help      this text\n"
                          "  --          ends the options (for a COMPONENT or FILE beginning with '-')\n"
                          "\n"
                          "Paths are printed as native paths (with /) unless --composed is given.\n"
                          "Exit status: 0 success, 1 nothing found, not changed or not written, 2 wrong usage.\n"
                          "\n"
                          "Example:\n"
                          "  halvo default P CpEquipmentClass=PUMP CpEquipmentType=CENTRIF\n";

// Scripts rely on these numbers, which the help text documents. The handlers return them through
// RunCommand to main, which may still turn ExitOk into ExitFailed when the output cannot be
// written.
enum { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// A null pointer becomes an empty string, so a text that was not found can still go into JSON.
QString Q(const char* text) {
    return QString::fromUtf8(text ? text : "");
}
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns the status so that a handler can end with a single return statement. The message goes to
// standard error, so with --json a failed command leaves no half-built object on standard output.
int Fail(const std::string& message) {
    std::fprintf(stderr, "halvo: %s\n", message.c_str());
    return ExitFailed;
}

// Like Fail, but with status 2, so that a script can tell a wrongly written call from a look-up
// that found nothing.
int Usage(const std::string& message) {
    std::fprintf(stderr, "halvo: %s\nTry 'halvo --help'.\n", message.c_str());
    return ExitUsage;
}

// A path for the reader: native (every backslash a slash) unless the
// module's own text is asked for.
std::string Shown(const CCliArguments& args, const char* path) {
    // A null path is treated as an empty one, since std::string must not be built from null.
    std::string text = path ? path : "";
    // For example lib\P\pump.sym is shown as lib/P/pump.sym; with --composed it stays as it came.
    if (!args.m_composed)
        for (char& c : text)
            if (c == '\\')
                c = '/';
    return text;
}

// The number of entries the project's P&ID default table has for the
// component; -1 when the table has no such component.
int ProjectEntries(const std::string& component) {
    char table[4096] = {};
    // Having no project table also gives -1. The removal commands call HasProject first, so that
    // for them -1 can be reported as a missing component.
    if (!HalvoGetProjectDefaultPIDFile(table, sizeof table))
        return -1;
    CDroskDefault defaults;
    defaults.OpenDefault(table, component.c_str());
    CDroskComponent* found = defaults.GetComponent(component.c_str());
    // A component that is there but has no entries gives 0, not -1. Callers test for a negative
    // number, so such a component passes on to the edit, whose outcome then decides the message.
    return found ? found->GetItemCount() : -1;
}

void PrintJson(const QJsonObject& object) {
    // The byte array from toJson is a temporary that lives until the end of this statement, long
    // enough for fputs. A write error is not looked at here: it stays marked on stdout, where main
    // finds it.
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Indented).constData(), stdout);
}

// The words after the fixed ones must all be NAME=VALUE pairs.
bool TakePairs(const CCliArguments& args, size_t from, CStrList& names, CStrList& values,
               std::string& error) {
    // from is the index of the first pair: 1 after COMPONENT, 2 after COMPONENT and FILE. With no
    // words left the loop does not run, the lists stay as they were and the result is true, so a
    // command without pairs is accepted.
    for (size_t i = from; i < args.m_words.size(); ++i) {
        std::pair<std::string, std::string> pair;
        // The first bad word ends the loop with its message in error. Pairs before it are already
        // in the lists, so a caller must not use the lists after false.
        if (!ParseParameterPair(args.m_words[i], pair, error))
            return false;
        // Names and values are parallel lists: entry i of one belongs to entry i of the other, so
        // both must be appended in the same pass. CpEquipmentType=CENTRIF adds CpEquipmentType to
        // the first and CENTRIF to the second.
        names.Append(pair.first.c_str());
        values.Append(pair.second.c_str());
    }
    return true;
}

bool HasProject() {
    char table[260] = {};
    // Only the return value counts; the path in the buffer is dropped. The editing commands ask
    // this before they touch a table, so that a missing project gets its own message.
    return HalvoGetProjectDefaultPIDFile(table, sizeof table) != 0;
}

int Locations(const CCliArguments& args) {
    if (!args.m_words.empty())
        return Usage("locations takes no arguments");
    // Pairs a printed name with the function that fills a buffer of the given size and returns 0
    // when there is no such location. All the getters share this signature, which is what allows
    // one loop for them.
    struct Location {
        const char* name;
        int (*get)(char*, int);
    };
    // The names are both the text labels and the JSON keys, so renaming one breaks scripts that
    // read it. The order here shows only in the text output, because QJsonObject keeps its keys
    // sorted.
    const Location locations[] = {
        {"SysPIDPath", HalvoGetSysPIDPath},
        {"UserPIDPath", HalvoGetUserPIDPath},
        {"SysVMPath", HalvoGetSysVMPath},
        {"UserVMPath", HalvoGetUserVMPath},
        {"SysPIDFile", HalvoGetSysPIDFile},
        {"UserPIDFile", HalvoGetUserPIDFile},
        {"SysVMFile", HalvoGetSysVMFile},
        {"UserVMFile", HalvoGetUserVMFile},
        {"SysDefaultPIDFile", HalvoGetSysDefaultPIDFile},
        {"UserDefaultPIDFile", HalvoGetUserDefaultPIDFile},
        {"SysDefaultVMFile", HalvoGetSysDefaultVMFile},
        {"UserDefaultVMFile", HalvoGetUserDefaultVMFile},
        {"ProjectPIDPath", HalvoGetProjectPIDPath},
        {"ProjectVMPath", HalvoGetProjectVMPath},
        {"ProjectDefaultPIDFile", HalvoGetProjectDefaultPIDFile},
        {"ProjectDefaultVMFile", HalvoGetProjectDefaultVMFile},
    };
    QJsonObject json;
    for (const Location& location : locations) {
        char buffer[260] = {};
        const bool found = location.get(buffer, sizeof buffer) != 0;
        const std::string shown = Shown(args, buffer);
        // A missing location is a JSON null but "(not found)" in the text. The longest name,
        // ProjectDefaultPIDFile, has 21 characters, so a width of 22 leaves at least one space
        // before the path; a longer name needs a wider column.
        if (args.m_json)
            json.insert(location.name, found ? QJsonValue(Q(shown)) : QJsonValue());
        else
            std::printf("%-22s%s\n", location.name, found ? shown.c_str() : "(not found)");
    }
    if (args.m_json)
        PrintJson(json);
    // Missing locations do not change the status: the command succeeds even when none was found,
    // and the caller has to look at the values.
    return ExitOk;
}

int Default(const CCliArguments& args) {
    if (args.m_words.empty())
        return Usage("default needs COMPONENT");
    CStrList names, values;
    std::string error;
    // Pairs start at word 1. In "default P CpEquipmentClass=PUMP" word 0 is the component P and
    // the lists receive one name and one value.
    if (!TakePairs(args, 1, names, values, error))
        return Usage(error);
    const std::string& component = args.m_words[0];
    char file[4096] = {};
    // Both functions take the same arguments and return 0 when no default was found; --vm only
    // chooses the library.
    const int result = args.m_vm ? HalvoGetDefaultVM(component.c_str(), names, values, file, sizeof file)
                                 : HalvoGetDefaultPID(component.c_str(), names, values, file, sizeof file);
    if (!result)
        return Fail("no default for '" + component + "' under these parameters");
    const std::string shown = Shown(args, file);
    if (args.m_json)
        PrintJson({{"component", Q(component)}, {"file", Q(shown)}});
    else
        std::printf("%s\n", shown.c_str());
    return ExitOk;
}

int Conditions(const CCliArguments& args) {
    if (args.m_words.size() != 1)
        return Usage("conditions needs exactly COMPONENT");
    const CDefaultLocations at(args.m_vm);
    const std::string& component = args.m_words[0];
    CStrList conditions, files;
    // The levels are passed from project through user to system, a table file and its folder for
    // each. All six are plain strings, so the compiler would not notice two of them swapped.
    if (!HalvoGetAllConditionsAndPIDs(at.m_szProjectDefaultFile, at.m_szProjectFolder, at.m_szUserDefaultFile,
                                      at.m_szUserFolder, at.m_szSystemDefaultFile, at.m_szSystemFolder,
                                      component.c_str(), conditions, files))
        return Fail("no default table to read for '" + component + "'");
    // The tables could be read but hold nothing for the component. That has its own message, yet
    // the same status 1 as a failed read.
    if (conditions.GetLength() == 0)
        return Fail("no entries for '" + component + "'");
    QJsonArray entries;
    for (int i = 0; i < conditions.GetLength(); ++i) {
        unsigned long long level = 0;
        // The level is the number stored along with the condition's text and comes back through
        // the second argument. The file at the same index of the other list belongs to this
        // condition, so the two lists must be walked together.
        const char* condition = conditions.GetTextAt(i, &level);
        const std::string file = Shown(args, files.GetTextAt(i));
        // The level is cast to int because QJsonValue has no constructor for unsigned long long
        // and the call would be ambiguous.
        if (args.m_json)
            entries.append(QJsonObject{
                {"condition", Q(condition)}, {"level", static_cast<int>(level)}, {"file", Q(file)}});
        else
            std::printf("%s\t%llu\t%s\n", condition, level, file.c_str());
    }
    if (args.m_json)
        PrintJson({{"component", Q(component)}, {"entries", entries}});
    return ExitOk;
}

// The message of an edit that did not end with the table changed.
int EditFailed(const CCliArguments& args, EDefaultEdit outcome, const char* table,
               const std::string& nothing) {
    // To be called only when the outcome is not Done. NotSaved is a trouble with the table file
    // and names its path; whatever else comes back is reported with the caller's own text, which
    // says that nothing matched.
    if (outcome == EDefaultEdit::NotSaved)
        return Fail("cannot save the project table " + Shown(args, table) +
                    " (the folder may be read-only or full, or another editor holds its lock)");
    return Fail(nothing);
}

int SetDefault(const CCliArguments& args) {
    if (args.m_words.size() < 2)
        return Usage("set-default needs COMPONENT and FILE");
    CStrList names, values;
    std::string error;
    if (!TakePairs(args, 2, names, values, error))
        return Usage(error);
    // Only the file name is stored: a FILE without one (empty, a folder)
    // would store an empty default in place of the one there.
    if (halvo_text::Trim(GetFileNameFromPath(args.m_words[1])).empty())
        return Usage("'" + args.m_words[1] + "' names no file");
    // Comes after the checks of the arguments, so wrong usage gives status 2 whether or not there
    // is a project.
    if (!HasProject())
        return Fail("there is no current project");
    const std::string& component = args.m_words[0];
    const std::string& file = args.m_words[1];
    const CDefaultLocations at(args.m_vm);
    // Unlike the removals, which get only the project table, this edit is also given the user and
    // system tables.
    const EDefaultEdit outcome =
        SetDefaultEntry(at.m_szProjectDefaultFile, at.m_szUserDefaultFile, at.m_szSystemDefaultFile,
                        component.c_str(), names, values, file.c_str());
    if (outcome != EDefaultEdit::Done)
        return EditFailed(args, outcome, at.m_szProjectDefaultFile,
                          "no entry of '" + component + "' applies to these parameters");
    // FILE is echoed as it was typed, with any folder in front, although only its file name is
    // stored.
    if (args.m_json)
        PrintJson({{"component", Q(component)}, {"file", Q(file)}, {"set", true}});
    return ExitOk;
}

int RemoveDefault(const CCliArguments& args) {
    if (args.m_words.empty())
        return Usage("remove-default needs COMPONENT");
    CStrList names, values;
    std::string error;
    if (!TakePairs(args, 1, names, values, error))
        return Usage(error);
    if (!HasProject())
        return Fail("there is no current project");
    const std::string& component = args.m_words[0];
    // Tells a component the table does not have from one whose entries do not fit the parameters;
    // the second case is reported after the edit.
    if (ProjectEntries(component) < 0)
        return Fail("the project has no entries for '" + component + "'");
    // Always the P&ID library: RunCommand has already refused --vm for the commands beginning with
    // "remove-".
    const CDefaultLocations at(false);
    const EDefaultEdit outcome =
        RemoveDefaultEntry(at.m_szProjectDefaultFile, component.c_str(), names, values);
    if (outcome != EDefaultEdit::Done)
        return EditFailed(args, outcome, at.m_szProjectDefaultFile,
                          "no project entry of '" + component + "' applies to these parameters");
    if (args.m_json)
        PrintJson({{"component", Q(args.m_words[0])}, {"done", true}});
    return ExitOk;
}

int RemoveDefaultFile(const CCliArguments& args) {
    // With --all there must be one word, otherwise two. This check is also what makes reading the
    // second word below valid when --all is absent.
    if (args.m_words.size() != (args.m_all ? 1u : 2u))
        return Usage(args.m_all ? "remove-default-file --all needs exactly COMPONENT"
                                : "remove-default-file needs COMPONENT and FILE (or --all COMPONENT)");
    if (!HasProject())
        return Fail("there is no current project");
    const std::string& component = args.m_words[0];
    if (ProjectEntries(component) < 0)
        return Fail("the project has no entries for '" + component + "'");
    // Null stands for --all and is passed on in place of a file name. Otherwise the pointer leads
    // into the words of args, which outlive its use here.
    const char* file = args.m_all ? nullptr : args.m_words[1].c_str();
    const CDefaultLocations at(false);
    const EDefaultEdit outcome =
        RemoveDefaultEntriesByFile(at.m_szProjectDefaultFile, component.c_str(), file);
    if (outcome != EDefaultEdit::Done)
        return EditFailed(args, outcome, at.m_szProjectDefaultFile,
                          args.m_all
                              ? "the project has no entries for '" + component + "'"
                              : "no project entry of '" + component + "' names '" + args.m_words[1] + "'");
    // With --all the file is a JSON null, so a reader can tell it from a removal by file name.
    if (args.m_json)
        PrintJson({{"component", Q(args.m_words[0])},
                   {"file", file ? QJsonValue(Q(file)) : QJsonValue()},
                   {"done", true}});
    return ExitOk;
}

int Parameters(const CCliArguments& args) {
    if (args.m_words.size() != 1)
        return Usage("parameters needs exactly COMPONENT");
    const std::string& component = args.m_words[0];
    CStrList list;
    // The last argument chooses the library: 1 for VM, 0 for P&ID.
    if (!HalvoGetParameterList(component.c_str(), list, args.m_vm ? 1 : 0))
        return Fail("no parameters known for '" + component + "'");
    QJsonArray parameters;
    for (int i = 0; i < list.GetLength(); ++i) {
        const char* text = list.GetTextAt(i);
        // The buffers are declared inside the loop and zeroed on each pass, so no name or units of
        // the previous parameter can show up in this one.
        char name[260] = {};
        char units[260] = {};
        HalvoGetParamNameAndUnits(text, name, sizeof name, units, sizeof units);
        // JSON also carries the entry's unsplit text; the plain output has only the two parts.
        if (args.m_json)
            parameters.append(QJsonObject{{"text", Q(text)}, {"name", Q(name)}, {"units", Q(units)}});
        else
            std::printf("%s\t%s\n", name, units);
    }
    if (args.m_json)
        PrintJson({{"component", Q(component)}, {"parameters", parameters}});
    return ExitOk;
}

int RunCommand(int argc, char** argv) {
    // preview has options of its own.
    if (argc > 1 && std::string(argv[1]) == "preview")
        return RunPreviewCommand(std::vector<std::string>(argv + 2, argv + argc));
    CCliArguments args;
    std::string error;
    if (!ParseCliArguments(std::vector<std::string>(argv + 1, argv + argc), args, error))
        return Usage(error);
    // Tested before anything else, so "halvo set-default --help" prints the help with status 0 and
    // edits nothing.
    if (args.m_help || args.m_command == "help") {
        std::fputs(kHelp, stdout);
        return ExitOk;
    }
    if (args.m_command.empty())
        return Usage("no command given");
    // The parser accepts the options for any command, so those that do not fit are refused here
    // instead of being silently ignored.
    if (args.m_all && args.m_command != "remove-default-file")
        return Usage("--all belongs to remove-default-file");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // remove-default and remove-default-file are caught, set-default is not.
    if (args.m_vm && (args.m_command == "locations" || args.m_command.rfind("remove-", 0) == 0))
        return Usage("--vm does not apply to " + args.m_command);

    struct Command {
        const char* name;
        int (*run)(const CCliArguments&);
    };
    // A new command needs a row here and its lines in the help text. The handlers share one
    // signature and return the exit status.
    const Command commands[] = {
        {"locations", Locations},          {"default", Default},
        {"conditions", Conditions},        {"set-default", SetDefault},
        {"remove-default", RemoveDefault}, {"remove-default-file", RemoveDefaultFile},
        {"parameters", Parameters},
    };
    // Names are compared whole, so remove-default does not take calls meant for
    // remove-default-file, although it stands first.
    for (const Command& command : commands)
        if (args.m_command == command.name)
            return command.run(args);
    return Usage("unknown command '" + args.m_command + "'");
}

} // namespace

int main(int argc, char** argv) {
    // A wait for a table another editor holds says who holds it, once.
    CLockWait::SetWaiter([](const CLockWait::CRequest& request) {
        // Goes to standard error, so that a wait does not mix its notice into output a script is
        // reading.
        std::fprintf(stderr, "halvo: %s Waiting...\n", request.busyText().toUtf8().constData());
        return CLockWait::SleepingWait(request);
    });
    // Kept instead of returned at once, because the check of the output below can still change it.
    const int status = RunCommand(argc, argv);
    // Output that never reached its file (a full disk) is no success.
    errno = 0;
    // Output to a file or pipe is buffered, so a failed write may show only at this flush. errno
    // is cleared before it, or the message could give the reason of some earlier, unrelated
    // failure.
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    // ferror also catches a write that failed while the command ran, even if this last flush
    // succeeds. errno may then be 0, and the message is printed without a reason.
    if (!flushed || std::ferror(stdout)) {
        if (error != 0)
            std::fprintf(stderr, "halvo: cannot write the output: %s\n", std::strerror(error));
        else
            std::fprintf(stderr, "halvo: cannot write the output\n");
        // Only a success is turned into a failure: 0 becomes 1, while 1 and 2 stay, so wrong usage
        // is still reported as such.
        return status == ExitOk ? ExitFailed : status;
    }
    return status;
}
