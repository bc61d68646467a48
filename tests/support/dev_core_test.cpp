// The helpers around the development core, against its trace file as the core writes it.

#include "support/dev_core.h"

#include <QFile>
#include <gtest/gtest.h>

// The core appends a line while a test reads the file: a line without its end is not read yet.
TEST(DevCoreEnvironment, TraceReadsOnlyWholeLines) {
    DevCoreEnvironment core;
    const QByteArray whole = R"({"call":"start","args":["/p.json",0],"answer":""})";
    for (const QByteArray &rest : {QByteArray(), QByteArray(R"({"call":"res)"), QByteArray(R"({"call":"stop","args":[],"answer":""})")}) {
        SCOPED_TRACE(rest.toStdString());
        QFile file(core.path(QStringLiteral("trace.jsonl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole + '\n' + rest);
        file.close();
        std::vector<nlohmann::json> calls;
        ASSERT_NO_THROW(calls = core.trace());
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["call"], "start");
    }
}
