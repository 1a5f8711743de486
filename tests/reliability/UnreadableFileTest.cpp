/*
 * Checks what a click does with a file the user may not read: the series loses its points and no
 * error is raised. The click happens in a separate probe process, because the test may be running
 * as root, whom file modes do not stop. The test picks a command that sheds root where needed,
 * lays out one readable and one unreadable directory, runs the probe over both and judges the
 * fields it prints.
 */
#include "tests/reliability/ProbeRun.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"

#include <QMap>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The command that runs the probe as an ordinary user. Root reads a file
// whatever its mode says, so as root the probe runs as nobody; an empty list
// when there is no tool for that.
QStringList UnprivilegedCommand(const QString& probe) {
    // The effective id decides, as it is the one that carries root's power over files. Any other
    // user runs the probe directly.
    if (::geteuid() != 0) {
        return {probe};
    }
    const passwd* const nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        return {};
    }
    const QString uid = QString::number(nobody->pw_uid);
    const QString gid = QString::number(nobody->pw_gid);
    const QStringList system = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
    QString tool = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // The first search follows PATH, which may lack the sbin directories; this one looks in the
    // fixed system directories instead.
    if (tool.isEmpty()) {
        tool = QStandardPaths::findExecutable(QStringLiteral("setpriv"), system);
    }
    if (!tool.isEmpty()) {
        // Groups are cleared too, so that the probe keeps none of root's supplementary ones. The
        // "--" ends the tool's own options, and whatever the caller appends after the probe's path
        // reaches the probe.
        return {tool,
                "--reuid=" + uid,
                "--regid=" + gid,
                QStringLiteral("--clear-groups"),
                QStringLiteral("--"),
                probe};
    }
    tool = QStandardPaths::findExecutable(QStringLiteral("runuser"), system);
    if (!tool.isEmpty()) {
        return {tool, QStringLiteral("-u"), QString::fromLocal8Bit(nobody->pw_name),
                QStringLiteral("--"), probe};
    }
    return {};
}

TEST(UnreadableFile, EmptiesTheSeriesWithoutAMessage) {
    QStringList command = UnprivilegedCommand(QStringLiteral(VALUECHART_UNREADABLE_PROBE));
    if (command.isEmpty()) {
        GTEST_SKIP() << "running as root with neither setpriv nor runuser (nor a user nobody), "
                        "so no file can be made unreadable to the program";
    }
    const TemporaryWorkingDirectory scratch;
    const fs::path readable = scratch.Path() / "readable";
    const fs::path unreadable = scratch.Path() / "unreadable";
    fs::create_directory(readable);
    fs::create_directory(unreadable);
    WriteFile(readable / "output.csv", "1\n2\n3\n");
    WriteFile(unreadable / "output.csv", "4\n5\n");
    // The user may enter every directory and read the first file; the second
    // file is the only thing withheld.
    constexpr fs::perms open = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    fs::permissions(scratch.Path(), open);
    fs::permissions(readable, open);
    fs::permissions(unreadable, open);
    fs::permissions(readable / "output.csv", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
    // This comes after the file is written: without root, a file of mode 0 could no longer be
    // opened for writing.
    fs::permissions(unreadable / "output.csv", fs::perms::none);

    command << QString::fromStdString(readable.string())
            << QString::fromStdString(unreadable.string());
    QString output;
    // What is left in command are the arguments. For an ordinary user the program is the probe
    // itself and just the two directories remain.
    const QString program = command.takeFirst();
    ASSERT_NO_FATAL_FAILURE(
        RunProbe(program, command, output, QString::fromStdString(scratch.Path().string())));

    const QMap<QString, QString> seen = Fields(output);
    SCOPED_TRACE(output.toStdString());
    // value() gives an empty string for a missing field, which would pass the comparison with "0"
    // below, so the field's presence is checked first.
    ASSERT_TRUE(seen.contains(QStringLiteral("uid")));
    ASSERT_NE(seen.value(QStringLiteral("uid")), QStringLiteral("0")) << "the probe ran as root";
    ASSERT_EQ(seen.value(QStringLiteral("readable")), QStringLiteral("0"))
        << "the file was readable to the probe, so nothing was tried";
    // Three points after the first click show that the second one had something to clear.
    EXPECT_EQ(seen.value(QStringLiteral("first")), QStringLiteral("3"));
    EXPECT_EQ(seen.value(QStringLiteral("second")), QStringLiteral("0"));
    EXPECT_EQ(seen.value(QStringLiteral("errors")), QStringLiteral("0"));
}

} // namespace
