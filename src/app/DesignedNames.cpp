#include "DesignedNames.h"

namespace DesignedNames {

QString Control::sizeOption(int number) {
    return QStringLiteral("Option%1").arg(number);
}

QString Handler::sizeOption(int number) {
    return QStringLiteral("Option%1_Click").arg(number);
}

QString handlerTag(const QString& handler) {
    return QStringLiteral("in Quillon2021/08/31.Form1.") + handler + QLatin1Char(' ');
}

QString handlerPlace(const QString& handler) {
    return QStringLiteral("in Form1.") + handler;
}

int statementOf(RunStep step) {
    switch (step) {
    case RunStep::CheckEmptyList:
        return 104;
    case RunStep::CheckOutputFolder:
        return 106;
    case RunStep::AskConverter:
        return 108;
    case RunStep::CountEntries:
        return 142;
    case RunStep::ReadEntry:
        return 146;
    case RunStep::DecideIconPath:
        return 154;
    case RunStep::CollapseSlashes:
        return 162;
    case RunStep::OpenPicture:
        return 164;
    case RunStep::HandOver:
        return 168;
    }
    return 0;
}

} // namespace DesignedNames
