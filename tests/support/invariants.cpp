#include "invariants.h"

QString modelViolation(const melody::MelodyModel &model)
{
    using namespace melody;
    for (int c = 0; c < ColumnCount; ++c) {
        const int choice = model.ColumnChoice[c];
        if (choice < 0 || choice > RowCount)
            return QStringLiteral("column %1 holds %2").arg(c).arg(choice);
        int on = 0;
        for (int r = 0; r < RowCount; ++r) {
            const int flag = model.ButtonOn[buttonAt(c, r)];
            if (flag != 0 && flag != 1)
                return QStringLiteral("button %1 flag %2").arg(buttonAt(c, r)).arg(flag);
            on += flag;
            if ((flag == 1) != (choice == r + 1))
                return QStringLiteral("button %1 is %2 but column %3 holds %4")
                        .arg(buttonAt(c, r))
                        .arg(flag ? "on" : "off")
                        .arg(c)
                        .arg(choice);
        }
        if (on > 1)
            return QStringLiteral("%1 buttons on in column %2").arg(on).arg(c);
    }
    return {};
}

QString NoteLedger::take(std::vector<platform::SentWord> &words)
{
    QString problem;
    for (const auto &sent : words) {
        const auto message = platform::decodeShortMessage(sent.word);
        if (!message || message->status != 0x90) {
            problem = QStringLiteral("unexpected word %1").arg(sent.word, 6, 16, QLatin1Char('0'));
            break;
        }
        int &sounding = m_sounding[message->data1];
        if (message->startsNote()) {
            ++sounding;
            ++m_sounded;
        } else if (sounding > 0) {
            --sounding;
        } else if (message->data1 != 60) {
            problem = QStringLiteral("key %1 silenced while not sounding").arg(message->data1);
            break;
        }
    }
    words.clear();
    return problem;
}

bool NoteLedger::silent() const
{
    for (int count : m_sounding)
        if (count != 0)
            return false;
    return true;
}
