#include "form1.h"

#include "melody/playback.h"
#include "sound/module1.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

Form1::Form1(QWidget *parent)
    : QWidget(parent)
    , Command2(new QPushButton(QStringLiteral("２小節再生"), this))
    , Command3(new QPushButton(QStringLiteral("４小節再生"), this))
{
    setWindowTitle(QStringLiteral("Tonvelo　by Vaskeri"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Command2);
    layout->addWidget(Command3);
    connect(Command2, &QPushButton::clicked, this, [this] { melody::PlayTwoBars(m_model); });
    connect(Command3, &QPushButton::clicked, this, [this] { melody::PlayFourBars(m_model); });
}

void Form1::Load()
{
    if (static_cast<std::int16_t>(midiOutGetNumDevs() & 0xFFFF) == 0) {
        QApplication::beep();
        QMessageBox::information(this, QString(),
                                 QStringLiteral("ご使用の環境では、MIDI音源を使用できません。"));
        return;
    }
    midiOutOpen(&Module1::hMidiOut, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    m_model.ColumnChoice.fill(0);
    m_model.ButtonOn.fill(0);
    m_model.PitchTable = melody::scalePitches;
}
