/*
 * Calls the generated registration function of each module, the four libraries before the root
 * module.
 */
#include "qml_modules.h"

// The registration functions the build generates for each module's library.
extern void qml_register_types_Varcel_Core();
extern void qml_register_types_Varcel_Engine();
extern void qml_register_types_Varcel_Panel();
extern void qml_register_types_Varcel_Shell();
extern void qml_register_types_Varcel();

void registerQmlModules() {
    // The initialiser of a function-local static runs once, even when threads race to the first
    // call.
    static const bool registered = [] {
        qml_register_types_Varcel_Core();
        qml_register_types_Varcel_Engine();
        qml_register_types_Varcel_Panel();
        qml_register_types_Varcel_Shell();
        qml_register_types_Varcel();
        return true;
    }();
    (void)registered;
}
