#pragma once

#include "melody/melodymodel.h"

#include <QWidget>

class QPushButton;

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    // Start-up: run once, before the window is first shown.
    void Load();

    melody::MelodyModel &model() { return m_model; }
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

private:
    melody::MelodyModel m_model;
};
