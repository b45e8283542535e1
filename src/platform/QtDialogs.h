/*
 * Implements the Dialogs interface on Qt widgets: each public method is an override of it, and
 * m_parent is the window this object holds for its dialogs, given at construction or replaced
 * later through setParent.
 */
#pragma once

#include "Dialogs.h"

// Dialogs on real Qt widgets.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer messageBox(const QString& text, const QString& title, Buttons buttons,
                      Icon icon) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override;
    QString openFileNames(const QString& title, const QString& filter, int maxLength) override;
    QString openFiles(const OpenRequest& request) override;
    QString browseForFolder(QWidget* owner, const QString& title,
                            const QString& preselect) override;
    void openFolder(const QString& folder) override;
    void warnWithDetails(const QString& text, const QString& details) override;
    int choose(const Choice& choice) override;

private:
    // Takes messageBox's arguments plus a details text; being private, only this class's own
    // methods can call it.
    Answer showBox(const QString& text, const QString& title, Buttons buttons, Icon icon,
                   const QString& details);

    // Not owned: no member here deletes it, and it may stay nullptr.
    QWidget* m_parent;
};
