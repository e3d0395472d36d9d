#pragma once

#include <QMetaType>

// The measurement types, one bit each. Stored in tb_devCheck.checkType.
//
// Types arrive as plain integers (the database, the tree's item data, a
// signal argument). With a fixed underlying type every int is a value of the
// enumeration, so converting one is never undefined; whether it names a type
// is CheckHelper::isCheckFunc's question.
enum CHECKFUNC : int {
    FUNC_ECG = 1,
    FUNC_OXI = 2,
    FUNC_TEMP = 4,
    FUNC_PEDO = 8,
    FUNC_DAILY = 16,
    FUNC_SPOT = 32,
    FUNC_SLM = 64,
    FUNC_PELINDRA = 128,
    FUNC_NIBP = 256,
};

Q_DECLARE_METATYPE(CHECKFUNC)

// Every type, in bit order.
constexpr CHECKFUNC kAllCheckFuncs[] = {
    FUNC_ECG, FUNC_OXI, FUNC_TEMP, FUNC_PEDO, FUNC_DAILY,
    FUNC_SPOT, FUNC_SLM, FUNC_PELINDRA, FUNC_NIBP,
};
