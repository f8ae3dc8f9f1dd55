#pragma once
#include <QDialog>
#include <QKeyCombination>
#include <QLineEdit>
#include <optional>

class QPushButton;

// A box that takes one key combination as it is pressed: a key held with Ctrl, Alt or Meta, or a
// function key. Every other key does what it does in a dialog (Tab moves on, Enter is OK, Esc
// cancels), so the box never holds the keyboard captive. It shows the key as text, which a
// screen reader reads.
class KeyCaptureBox : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyCaptureBox(QWidget* parent = nullptr);
    std::optional<QKeyCombination> key() const { return key_; }
    void setKey(std::optional<QKeyCombination> key);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<QKeyCombination> key_;
};

// "&Audio" > "Global key…": the key that reads the selection of any program. The box takes the
// new key; "No key" leaves none; OK keeps it, Cancel and Esc forget it.
class GlobalKeyDialog : public QDialog {
    Q_OBJECT
public:
    GlobalKeyDialog(std::optional<QKeyCombination> key, QWidget* parent = nullptr);
    std::optional<QKeyCombination> key() const { return box_->key(); }

private:
    KeyCaptureBox* box_;
};
