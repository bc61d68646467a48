#pragma once

// Registers the QML types of every module of the app (Varcel.Core, Varcel.Engine,
// Varcel.Panel, Varcel.Shell and the root views' Varcel) with the QML type system. Views
// import them from qrc:/qt/qml. Calling it again does nothing more.
void registerQmlModules();
