// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Single-line text fields whose text sits in the vertical middle of the field, as the login forms lay them out.
// The plain and secure variants add nothing beyond that.

#include <QLineEdit>

class VLMVerticallyCenteredTextFieldCell : public QLineEdit {
    Q_OBJECT
public:
    explicit VLMVerticallyCenteredTextFieldCell(QWidget *parent = nullptr) : QLineEdit(parent)
    {
        setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    }
};

class VerticallyCenteredSecureTextFieldCell : public VLMVerticallyCenteredTextFieldCell {
    Q_OBJECT
public:
    explicit VerticallyCenteredSecureTextFieldCell(QWidget *parent = nullptr)
        : VLMVerticallyCenteredTextFieldCell(parent)
    {
        setEchoMode(QLineEdit::Password);
    }
};

using VerticallyCenteredTextFieldCell = VLMVerticallyCenteredTextFieldCell;
using VLMMyTextFieldCell = VLMVerticallyCenteredTextFieldCell;
using VLMMySecureTextFieldCell = VerticallyCenteredSecureTextFieldCell;
