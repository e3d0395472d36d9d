/*
 * Runs PrivateFiles and DataDirLock against real temporary folders. It covers tree removal,
 * private folder and file creation, permission tightening, the config ownership check, durable
 * copies and hard links, and content and file-system comparison. It also covers the data-folder
 * lock and replacing an existing file through a side path. Each slot builds its layout with
 * writeFile and symbolic links, calls the function, and checks both the return value and what is
 * left on disk, above all that nothing outside the target changed. Permissions are read through
 * othersBits, and a failed call explains itself through the optional error argument.
 */
#include "testmain.h"

#include "app/base/datadirlock.h"
#include "app/base/privatefiles.h"

#include <QDirIterator>

#include <unistd.h>

// Removal that never follows a link, folders and files made for the user
// alone, and the lock that keeps a second copy off a data folder.
namespace {

// Missing parent folders are made first. Any failure stops the whole run with qFatal, since the
// later checks mean nothing on a half-made layout.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Lists every file, hidden ones included, at any depth and relative to dir. The list is sorted so
// two listings compare equal whatever order the walk took, and hidden names count so a leftover
// side file shows up.
QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Group and other bits of a path's permissions.
int othersBits(const QString& path)
{
    // In Qt's permission flags, 0x0070 holds the group bits and 0x0007 the other bits, so 0x6644
    // gives 0x0044 and 0x6600 gives 0.
    return int(QFileInfo(path).permissions() & 0x0077);
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private slots:
    void removeTreeNeverLeavesThroughALink_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("the folder is a link") << "top";
        QTest::newRow("a link inside the folder") << "inside";
        QTest::newRow("a link to a file inside") << "file";
        QTest::newRow("a dangling link") << "dangling";
    }

    // The users folder stands for files outside the data folder, which removal must never reach.
    void removeTreeNeverLeavesThroughALink()
    {
        QFETCH(QString, shape);
        QTemporaryDir data;
        QTemporaryDir users;
        writeFile(users.filePath("letter.txt"));
        writeFile(users.filePath("photos/one.jpg"));
        const QString target = data.filePath("temp_ORB001");
        if (shape == "top") {
            // Here the target itself is a link to the users folder: the link must go, and the
            // folder it names must stay.
            QVERIFY(QFile::link(users.path(), target));
        } else {
            writeFile(target + "/ecg/20160301080509");
            if (shape == "inside")
                QVERIFY(QFile::link(users.path(), target + "/ecg/more"));
            else if (shape == "file")
                QVERIFY(QFile::link(users.filePath("letter.txt"), target + "/usr.dat"));
            else
                QVERIFY(QFile::link(users.filePath("gone"), target + "/usr.dat"));
        }
        QString error;
        QVERIFY2(PrivateFiles::removeTree(target, &error), qPrintable(error));
        // exists() is also false for a dangling link, so isSymLink is checked as well to prove the
        // link itself is gone.
        QVERIFY(!QFileInfo::exists(target) && !PrivateFiles::isSymLink(target));
        // The users folder must still hold exactly the two files it started with.
        QCOMPARE(filesUnder(users.path()), QStringList({"letter.txt", "photos/one.jpg"}));
    }

    void removeTreeEdges()
    {
        QTemporaryDir data;
        // A path that was never made counts as removed, while an empty path is refused.
        QVERIFY(PrivateFiles::removeTree(data.filePath("never-made")));
        QVERIFY(!PrivateFiles::removeTree(QString()));
        // Climbing paths are refused (this one would name the test's own
        // temporary folder, so a fault here stays inside it).
        writeFile(data.filePath("kept"));
        QVERIFY(!PrivateFiles::removeTree(data.filePath("sub/..")));
        QVERIFY(!PrivateFiles::removeTree("/"));
        QVERIFY(QFileInfo::exists(data.filePath("kept")));
        QVERIFY(QFile::remove(data.filePath("kept")));
        writeFile(data.filePath("temp_A/a/b/c/d"));
        // The trailing slash still names temp_A, and the whole nested tree goes, leaving data
        // empty.
        QVERIFY(PrivateFiles::removeTree(data.filePath("temp_A/")));
        QCOMPARE(filesUnder(data.path()), QStringList());

        // chown to another uid needs root, so the rest of the slot runs only as root.
        if (geteuid() != 0)
            return;
        // Another user's folder in the data folder is not emptied.
        writeFile(data.filePath("temp_B/theirs"));
        // The folder is given to a uid other than root's, so its owner differs from the caller.
        QVERIFY(chown(QFile::encodeName(data.filePath("temp_B")).constData(), 65534, 65534) == 0);
        QString error;
        QVERIFY(!PrivateFiles::removeTree(data.filePath("temp_B"), &error));
        QVERIFY(error.contains("another user"));
        QVERIFY(QFileInfo::exists(data.filePath("temp_B/theirs")));
    }

    void madeForTheUserAlone()
    {
        QTemporaryDir base;
        // Every level made on the way must be private, not just the last one.
        QVERIFY(PrivateFiles::makePath(base.filePath("a/b/c")));
        for (const char* folder : {"a", "a/b", "a/b/c"})
            QCOMPARE(othersBits(base.filePath(folder)), 0);
        QVERIFY(PrivateFiles::makeFreshDir(base.filePath("fresh")));
        QCOMPARE(othersBits(base.filePath("fresh")), 0);
        // makeFreshDir and createPrivateFile both fail when the name already exists instead of
        // reusing it.
        QVERIFY(!PrivateFiles::makeFreshDir(base.filePath("fresh")));
        QVERIFY(PrivateFiles::createPrivateFile(base.filePath("HalvienOrb.db")));
        QCOMPARE(othersBits(base.filePath("HalvienOrb.db")), 0);
        QVERIFY(!PrivateFiles::createPrivateFile(base.filePath("HalvienOrb.db")));

        // A link where a file is to be made is not followed.
        QVERIFY(QFile::link(base.filePath("elsewhere"), base.filePath("planted.db")));
        // The link names a file that does not exist. Creating through the link would make that
        // file, which the next check rules out.
        QVERIFY(!PrivateFiles::createPrivateFile(base.filePath("planted.db")));
        QVERIFY(!QFileInfo::exists(base.filePath("elsewhere")));
    }

    void tightenTakesOthersRightsAway()
    {
        QTemporaryDir base;
        writeFile(base.filePath("data/ORB001/ecg/20160301080509"));
        writeFile(base.filePath("config.ini"));
        // 0x7755 gives owner and user rwx and group and other r-x. The 0x6644 below gives owner
        // and user rw and group and other r.
        const auto open = QFileDevice::Permissions(0x7755);
        for (const char* path : {"data", "data/ORB001", "data/ORB001/ecg"})
            QVERIFY(QFile::setPermissions(base.filePath(path), open));
        QVERIFY(QFile::setPermissions(base.filePath("config.ini"), QFileDevice::Permissions(0x6644)));
        // The folders under data and the separate file must all end with no group or other bits.
        PrivateFiles::tightenTree(base.filePath("data"), 2);
        PrivateFiles::tighten(base.filePath("config.ini"));
        for (const char* path : {"data", "data/ORB001", "data/ORB001/ecg", "config.ini"})
            QCOMPARE(othersBits(base.filePath(path)), 0);
        // The owner must keep write access.
        QVERIFY(QFileInfo(base.filePath("config.ini")).isWritable());
    }

    void makePathInsideRefusesLinks()
    {
        QTemporaryDir data;
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), data.filePath("ORB001")));
        QString error;
        QVERIFY(!PrivateFiles::makePathInside(data.path(), "ORB001/ecg", &error));
        QVERIFY(error.contains("symbolic link"));
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("ecg")));
        QVERIFY(!PrivateFiles::makePathInside(data.path(), "../x", &error));
        QVERIFY(PrivateFiles::makePathInside(data.path(), "TAL001/ecg"));
        QVERIFY(PrivateFiles::makePathInside(data.path(), "TAL001/ecg"));
        QCOMPARE(othersBits(data.filePath("TAL001/ecg")), 0);
    }

    void configFromElsewhereMustBeOwnAndPrivate()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("config.ini"));
        QVERIFY(QFile::setPermissions(dir.filePath("config.ini"), QFileDevice::Permissions(0x6644)));
        // 0x6644 passes, since group and other may read. 0x6664 adds group write and 0x6646 adds
        // other write, and each of those fails.
        QVERIFY(PrivateFiles::isOwnedPrivateFile(dir.filePath("config.ini")));
        QVERIFY(QFile::setPermissions(dir.filePath("config.ini"), QFileDevice::Permissions(0x6664)));
        QVERIFY(!PrivateFiles::isOwnedPrivateFile(dir.filePath("config.ini")));
        QVERIFY(QFile::setPermissions(dir.filePath("config.ini"), QFileDevice::Permissions(0x6646)));
        QVERIFY(!PrivateFiles::isOwnedPrivateFile(dir.filePath("config.ini")));
        QVERIFY(QFile::link(dir.filePath("config.ini"), dir.filePath("link.ini")));
        // A link fails even though it names a file that passes, and a folder fails too.
        QVERIFY(!PrivateFiles::isOwnedPrivateFile(dir.filePath("link.ini")));
        QVERIFY(!PrivateFiles::isOwnedPrivateFile(dir.path()));
    }

    void durableCopy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        // More than one read of the copy loop, not a multiple of it.
        QByteArray big(3 * 65536 + 17, Qt::Uninitialized);
        // The pattern shifts every 251 bytes, so blocks 64 KiB apart hold different bytes and a
        // block written at the wrong offset would show.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char((i * 7 + i / 251) & 0xFF);
        QTest::newRow("several blocks") << big;
    }

    void durableCopy()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir from;
        QTemporaryDir to;
        writeFile(from.filePath("20160301080509"), bytes);
        // The source is readable by group and other, yet the copy must come out private, so those
        // bits are not carried over.
        QVERIFY(QFile::setPermissions(from.filePath("20160301080509"), QFileDevice::Permissions(0x6644)));
        QString error;
        QVERIFY2(PrivateFiles::copyDurably(from.filePath("20160301080509"), to.filePath("20160301080509"), &error),
                 qPrintable(error));
        QFile copy(to.filePath("20160301080509"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        QCOMPARE(othersBits(copy.fileName()), 0);
        QVERIFY(PrivateFiles::sameContent(from.filePath("20160301080509"), copy.fileName()));
        // Nothing but the copy, no half-written file under another name.
        QCOMPARE(filesUnder(to.path()), QStringList({"20160301080509"}));
    }

    void durableCopyNeverReplacesNorFollows_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("a file at the target") << "file";
        QTest::newRow("a dangling link at the target") << "dangling";
        QTest::newRow("the source is a link") << "source link";
        QTest::newRow("the source is a folder") << "source folder";
        QTest::newRow("the target folder is missing") << "no folder";
    }

    void durableCopyNeverReplacesNorFollows()
    {
        QFETCH(QString, shape);
        QTemporaryDir from;
        QTemporaryDir to;
        QTemporaryDir elsewhere;
        writeFile(from.filePath("wave"), "wave");
        writeFile(elsewhere.filePath("letter.txt"), "letter");
        QString source = from.filePath("wave");
        QString target = to.filePath("wave");
        // The five shapes are a file already at the target, a dangling link there, a link as the
        // source, a folder as the source, and a target folder that does not exist.
        if (shape == "file") {
            writeFile(target, "theirs");
        } else if (shape == "dangling") {
            QVERIFY(QFile::link(elsewhere.filePath("gone"), target));
        } else if (shape == "source link") {
            QVERIFY(QFile::link(elsewhere.filePath("letter.txt"), from.filePath("link")));
            source = from.filePath("link");
        } else if (shape == "source folder") {
            QVERIFY(QDir().mkpath(from.filePath("folder")));
            source = from.filePath("folder");
        } else {
            target = to.filePath("missing/wave");
        }
        const QStringList before = filesUnder(to.path());
        QString error;
        // Every shape must be refused with a message.
        QVERIFY(!PrivateFiles::copyDurably(source, target, &error));
        QVERIFY(!error.isEmpty());
        // The target folder must be unchanged, with no replaced file and no side file left behind.
        QCOMPARE(filesUnder(to.path()), before);
        // Writing through the dangling link would have made this file.
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("gone")));
        if (shape == "file") {
            QFile theirs(target);
            QVERIFY(theirs.open(QIODevice::ReadOnly));
            QCOMPARE(theirs.readAll(), QByteArray("theirs"));
        }
    }

    void sameContentAndFileSystem()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a"), "same bytes");
        writeFile(dir.filePath("b"), "same bytes");
        writeFile(dir.filePath("c"), "same bytez");
        writeFile(dir.filePath("d"), "same bytes, longer");
        QVERIFY(QFile::link(dir.filePath("a"), dir.filePath("link")));
        // a and b match in length and bytes, c differs in its last byte, and d differs in length.
        QVERIFY(PrivateFiles::sameContent(dir.filePath("a"), dir.filePath("b")));
        QVERIFY(!PrivateFiles::sameContent(dir.filePath("a"), dir.filePath("c")));
        QVERIFY(!PrivateFiles::sameContent(dir.filePath("a"), dir.filePath("d")));
        // A link to a is refused even though the bytes behind it match.
        QVERIFY(!PrivateFiles::sameContent(dir.filePath("a"), dir.filePath("link")));
        QVERIFY(!PrivateFiles::sameContent(dir.filePath("a"), dir.filePath("missing")));

        // linkDurably makes a hard link, which is a second plain name for the same file, so it
        // compares equal. Linking onto the existing name b fails.
        QVERIFY(PrivateFiles::linkDurably(dir.filePath("a"), dir.filePath("second")));
        QVERIFY(PrivateFiles::sameContent(dir.filePath("a"), dir.filePath("second")));
        QVERIFY(!PrivateFiles::linkDurably(dir.filePath("a"), dir.filePath("b")));
        // A path that has not been made yet still counts as on the temporary folder's file system.
        QVERIFY(PrivateFiles::sameFileSystem(dir.filePath("a"), dir.filePath("not/yet/made")));
        // /proc is a separate file system on Linux, so the comparison must differ.
        if (QFileInfo("/proc/self").exists())
            QVERIFY(!PrivateFiles::sameFileSystem(dir.path(), "/proc/self"));
    }

    void dataFolderLockKeepsASecondCopyOff()
    {
        QTemporaryDir data;
        DataDirLock first;
        DataDirLock second;
        QVERIFY(first.acquire(data.path()));
        // Acquiring a folder this object already holds succeeds again.
        QVERIFY(first.acquire(data.path())); // held already
        QCOMPARE(othersBits(data.filePath(DataDirLock::lockFileName())), 0);

        // Another path to the same folder is the same folder.
        QTemporaryDir links;
        QVERIFY(QFile::link(data.path(), links.filePath("same")));
        QString error;
        // The link resolves to the same folder, so the second lock sees the first one's hold and
        // fails with HeldElsewhere.
        QVERIFY(!second.acquire(links.filePath("same"), &error));
        QCOMPARE(second.lastFailure(), DataDirLock::HeldElsewhere);

        // release removes the lock file, after which the other lock can take the folder.
        first.release(data.path());
        QVERIFY(!QFileInfo::exists(data.filePath(DataDirLock::lockFileName())));
        QVERIFY(second.acquire(data.path()));
    }

    void dataFolderLockFollowsNoLink()
    {
        QTemporaryDir data;
        QTemporaryDir elsewhere;
        writeFile(elsewhere.filePath("notes.txt"), "mine");
        // The lock file's name is taken by a link to a file outside the data folder.
        QVERIFY(QFile::link(elsewhere.filePath("notes.txt"), data.filePath(DataDirLock::lockFileName())));
        DataDirLock lock;
        QVERIFY(!lock.acquire(data.path()));
        // The link is not opened through: acquire fails with CannotCreate, and the linked file
        // keeps its bytes.
        QCOMPARE(lock.lastFailure(), DataDirLock::CannotCreate);
        QFile notes(elsewhere.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::ReadOnly));
        QCOMPARE(notes.readAll(), QByteArray("mine"));
    }

    // A file the user names is replaced only by a whole new one; a new name,
    // a link or a folder there are written (or refused) in place, and a
    // refused write in place removes nothing.
    void replacementKeepsTheOldFileUntilTheNewIsWhole_data()
    {
        QTest::addColumn<QString>("present"); // what is at the path: "", "file", "link", "folder"
        QTest::addColumn<bool>("whole");
        QTest::newRow("new name, written") << "" << true;
        QTest::newRow("file, written") << "file" << true;
        QTest::newRow("file, write failed") << "file" << false;
        QTest::newRow("link, refused") << "link" << false;
        QTest::newRow("folder, refused") << "folder" << false;
    }

    void replacementKeepsTheOldFileUntilTheNewIsWhole()
    {
        QFETCH(QString, present);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString path = dir.filePath("export.pdf");
        const QString elsewhere = dir.filePath("elsewhere.txt");
        writeFile(elsewhere, "other");
        if (present == "file")
            writeFile(path, "old");
        else if (present == "link")
            QVERIFY(QFile::link(elsewhere, path));
        else if (present == "folder")
            QVERIFY(QDir().mkdir(path));
        const QStringList before = filesUnder(dir.path());

        // A side path comes back only when a regular file is already at the path. For a new name,
        // a link or a folder, the path itself comes back, and it is in the same folder either way.
        const QString written = PrivateFiles::replacementPath(path);
        QVERIFY(!written.isEmpty());
        QCOMPARE(written == path, present != "file");
        QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(path).absolutePath());
        if (written != path) {
            // The side file is already private before anything is written to it.
            QCOMPARE(othersBits(written), 0);
            writeFile(written, "new");
        } else if (present.isEmpty()) {
            writeFile(written, "new");
        }
        // finishReplacement returns whole. With true the side file takes the path's place, and
        // with false it is dropped and the old file stays.
        QCOMPARE(PrivateFiles::finishReplacement(written, path, whole), whole);

        if (present == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray(whole ? "new" : "old"));
            // The listing matches the one taken before, so the side file is gone whether or not it
            // was used.
            QCOMPARE(filesUnder(dir.path()), before);
        } else if (present == "link") {
            QVERIFY(QFileInfo(path).isSymLink());
        } else if (present == "folder") {
            QVERIFY(QFileInfo(path).isDir());
        }
        // The file the link names must never be written through.
        QFile other(elsewhere);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("other"));
    }

    // A folder that takes no new file still lets the user write a file of
    // theirs in it: that one is written in place, as before.
    void replacementInAFolderThatTakesNoNewFile()
    {
        if (::geteuid() == 0)
            QSKIP("root may add files to any folder");
        QTemporaryDir dir;
        const QString path = dir.filePath("locked/export.pdf");
        writeFile(path, "old");
        // With owner read and execute only, files in the folder can be opened but no new name can
        // be added.
        QVERIFY(QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
        const QString written = PrivateFiles::replacementPath(path);
        // Write access is given back before the compare, so even a failed check leaves a folder
        // the temporary directory can remove.
        QVERIFY(QFile::setPermissions(dir.filePath("locked"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // No side file can be made in that folder, so the path itself comes back for writing in
        // place.
        QCOMPARE(written, path);
    }
};

HALVIEN_TEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
