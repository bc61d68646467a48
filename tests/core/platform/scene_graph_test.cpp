/*
 * Checks which environment settings make Qt Quick draw with OpenGL, and what sharing graphics
 * contexts then does to QT_XCB_GL_INTEGRATION. Both functions read the process environment, so a
 * test first builds a SceneGraphVariables guard, which sets the variables and restores them at the
 * end of its scope. The functions have to be called while that guard is alive.
 */
#include "core/platform/scene_graph.h"

#include <gtest/gtest.h>

namespace {

// Sets the scene graph's variables for one case and puts the previous values back.
class SceneGraphVariables {
public:
    // A null argument unsets its variable, while "" sets it to an empty value. The fourth variable
    // is always unset, so a value from outside cannot decide a case.
    SceneGraphVariables(const char *backend, const char *device, const char *api) {
        for (int i = 0; i < kCount; ++i) {
            m_saved[i] = qgetenv(kNames[i]);
            // Kept apart from the value because qgetenv() returns an empty array both for an unset
            // variable and for an empty one.
            m_had[i] = qEnvironmentVariableIsSet(kNames[i]);
        }
        set(0, backend), set(1, device), set(2, api), set(3, nullptr);
    }
    ~SceneGraphVariables() {
        for (int i = 0; i < kCount; ++i)
            set(i, m_had[i] ? m_saved[i].constData() : nullptr);
    }

private:
    static void set(int i, const char *value) {
        if (value)
            qputenv(kNames[i], value);
        else
            qunsetenv(kNames[i]);
    }
    static constexpr int kCount = 4;
    static constexpr const char *kNames[kCount] = {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND",
                                                   "QT_XCB_GL_INTEGRATION"};
    QByteArray m_saved[kCount];
    bool m_had[kCount] = {};
};

}  // namespace

// The shared OpenGL contexts that the web engine needs load the GL driver stack only where Qt
// Quick draws with OpenGL: under another scene graph the X11 platform leaves out its GL.
TEST(SceneGraph, TheGLStackLoadsOnlyWhereQtQuickDrawsWithOpenGL) {
    struct Case {
        const char *backend, *device, *api;
        bool openGL;
    };
    // "software" wins even when "opengl" is asked for as well, and empty values count like unset
    // ones.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},
        {"rhi", nullptr, nullptr, true},
        {nullptr, nullptr, "opengl", true},
        {"software", nullptr, nullptr, false},
        {nullptr, "software", nullptr, false},
        {"software", nullptr, "opengl", false},
        {nullptr, nullptr, "vulkan", false},
        {"", "", "", true},
    };
    for (const Case &c : cases) {
        SceneGraphVariables variables(c.backend, c.device, c.api);
        const std::string name = std::string("QT_QUICK_BACKEND=") + (c.backend ? c.backend : "(unset)") +
            " QMLSCENE_DEVICE=" + (c.device ? c.device : "(unset)") + " QSG_RHI_BACKEND=" + (c.api ? c.api : "(unset)");
        EXPECT_EQ(sceneGraphUsesOpenGL(), c.openGL) << name;
        shareGraphicsContextsForWebEngine();
        EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) << name;
        EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), c.openGL ? QByteArray() : QByteArray("none")) << name;
    }
}

TEST(SceneGraph, AGLIntegrationAskedForIsKept) {
    SceneGraphVariables variables("software", nullptr, nullptr);
    // Set after the guard, whose constructor unsets this variable; its destructor still restores
    // the earlier value.
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    shareGraphicsContextsForWebEngine();
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("xcb_egl"));
}
