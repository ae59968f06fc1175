// The command line as the program reads it before the toolkit starts.
#include <QTest>

#include "gui/command_line.h"

using namespace statphys;

// Checks parse_command_line as a table of cases: parse_data gives each row an argument list and
// the action, setup file and text expected from it, and Qt Test runs parse once per row. The lists
// are passed straight to the parser, so no case depends on how the test itself was started. The
// enum is declared as a meta-type here, outside any namespace, because the table stores it in a
// column.
Q_DECLARE_METATYPE(statphys::CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    // Rows leave out the program name, which parse puts in front. The column names and types must
    // match the QFETCH lines there.
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");  // a text the printed output or error must hold
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << A::Run << QString() << QString();
        QTest::newRow("a setup") << QStringList{"lesson.json"} << A::Run
                                 << QStringLiteral("lesson.json") << QString();
        QTest::newRow("a setup with spaces in its name")
            << QStringList{"my lessons/gas 1.json"} << A::Run
            << QStringLiteral("my lessons/gas 1.json") << QString();
        // The value after -platform must not be taken for the setup file, while -reverse takes no
        // value: of these five arguments only a.json is left as the file.
        QTest::newRow("the toolkit's options pass") << QStringList{"-platform", "offscreen",
                                                                "-reverse", "--style=Fusion",
                                                                "a.json"}
                                                 << A::Run << QStringLiteral("a.json") << QString();
        QTest::newRow("--help") << QStringList{"--help"} << A::Help << QString()
                                << QStringLiteral("Usage: statphys-lab [options] [FILE]");
        // Help wins over the file, so the expected setup file is empty although x.json was given.
        QTest::newRow("-h with a file") << QStringList{"-h", "x.json"} << A::Help << QString()
                                        << QStringLiteral("--version");
        // The version macro must be a string literal, since it is joined to the text before it at
        // compile time.
        QTest::newRow("--version") << QStringList{"--version"} << A::Version << QString()
                                   << QStringLiteral("statphys-lab " STATPHYS_TEST_VERSION);
        QTest::newRow("-v") << QStringList{"-v"} << A::Version << QString()
                            << QStringLiteral(STATPHYS_TEST_VERSION);
        QTest::newRow("an unknown option") << QStringList{"--bogus"} << A::UsageError << QString()
                                           << QStringLiteral("bogus");
        // On a usage error the setup file stays empty, even though a.json came first; the message
        // names the surplus b.json.
        QTest::newRow("two files") << QStringList{"a.json", "b.json"} << A::UsageError
                                   << QString() << QStringLiteral("b.json");
        // The 600 and out.csv here must agree with the constants that parse compares for a batch.
        QTest::newRow("a batch run") << QStringList{"--batch", "a.json", "--steps", "600",
                                                    "--csv", "out.csv"}
                                     << A::Batch << QStringLiteral("a.json") << QString();
        QTest::newRow("a batch without steps")
            << QStringList{"--batch", "a.json", "--csv", "out.csv"} << A::UsageError << QString()
            << QStringLiteral("--steps");
        QTest::newRow("a batch without its csv")
            << QStringList{"--batch", "a.json", "--steps", "6"} << A::UsageError << QString()
            << QStringLiteral("--csv");
        QTest::newRow("steps of zero")
            << QStringList{"--batch", "a.json", "--steps", "0", "--csv", "o.csv"}
            << A::UsageError << QString() << QStringLiteral("0");
        QTest::newRow("steps not a number")
            << QStringList{"--batch", "a.json", "--steps", "many", "--csv", "o.csv"}
            << A::UsageError << QString() << QStringLiteral("many");
        QTest::newRow("a batch and a file besides")
            << QStringList{"--batch", "a.json", "b.json", "--steps", "6", "--csv", "o.csv"}
            << A::UsageError << QString() << QStringLiteral("b.json");
        // The error must name the option that is absent, not the one given.
        QTest::newRow("steps without a batch") << QStringList{"--steps", "6", "x.json"}
                                               << A::UsageError << QString()
                                               << QStringLiteral("--batch");
        QTest::newRow("a value given to --help") << QStringList{"--help=yes"} << A::UsageError
                                                 << QString() << QStringLiteral("help");
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, file);
        QFETCH(QString, text);
        arguments.prepend(QStringLiteral("statphys-lab"));
        const CommandLine c = parse_command_line(arguments);
        QCOMPARE(c.action, action);
        QCOMPARE(c.setup_file, file);
        // An empty text means no check, so the Run and Batch rows say nothing about c.text.
        if (!text.isEmpty()) QVERIFY2(c.text.contains(text), qPrintable(c.text));
        // Steps and CSV path have no columns of their own, so another Batch row would need these
        // same two values.
        if (action == CommandLine::Action::Batch) {
            QCOMPARE(c.steps, 600L);
            QCOMPARE(c.csv, QStringLiteral("out.csv"));
        }
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
