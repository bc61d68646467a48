#include "core/platform/scene_graph.h"
#include "layers_wiring.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Tests run with a real application object (offscreen) and redirected standard paths.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    // As the host does, for the support chat window's web engine.
    shareGraphicsContextsForWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VarcelTests"));
    // As start-up does: every layer's pages and holders known to Core.
    wireLayers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
