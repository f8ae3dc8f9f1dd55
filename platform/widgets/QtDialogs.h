#pragma once
#include "platform/Dialogs.h"

#include <memory>

class QApplication;
class QWidget;

// The real modal boxes, titled "VELKO".
class QtDialogs : public Dialogs {
public:
    void setParent(QWidget* parent) { parent_ = parent; }
    // The program's application object, which endProgram destroys through its owner when the
    // desktop must be handed the clipboard first.
    void setApplication(std::unique_ptr<QApplication>* owner) { application_ = owner; }
    void message(const QString& text) override;
    QString input(const QString& prompt, const QString& title, const QString& answer) override;
    std::optional<QString> openFile(const QString& filterName, const QString& pattern,
                                    const QStringList& moreFilters) override;
    std::optional<int> choose(const QString& title, const QStringList& items, int current) override;
    std::optional<QString> saveFile(const QString& title, const QString& filterName,
                                    const QString& patterns, SaveOption* option) override;
    std::unique_ptr<ProgressBox> progress(const QString& label,
                                          std::function<void()> cancelled) override;
    void setBusyPointer(bool busy) override;
    void endProgram(int code) override;

private:
    QWidget* parent_ = nullptr;
    std::unique_ptr<QApplication>* application_ = nullptr;
    bool busy_ = false;
};
