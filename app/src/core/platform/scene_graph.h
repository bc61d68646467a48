#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

// Whether Qt Quick draws with OpenGL in this process, known before the application object
// exists: on Linux it does unless another scene graph (the software one, as under a virtual
// display) or another graphics API is asked for.
inline bool sceneGraphUsesOpenGL() {
    for (const char *name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE"}) {
        const QByteArray backend = qgetenv(name);
        if (!backend.isEmpty() && backend != "rhi")
            return false;
    }
    const QByteArray api = qgetenv("QSG_RHI_BACKEND");
    return api.isEmpty() || api == "opengl" || api == "gl";
}

// Before the application object: the support chat's web engine composites through OpenGL
// contexts shared with the windows', which must be asked for first (without them the engine
// crashes as its first view loads). Under the software scene graph nothing draws with OpenGL:
// there the X11 platform leaves out its GL integration, so that the share context does not
// load the whole GL driver stack (Mesa and LLVM, about 60 MB and 0.4 s) at every start; the
// engine then composites in software.
inline void shareGraphicsContextsForWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!sceneGraphUsesOpenGL() && qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}
