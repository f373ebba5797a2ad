/*
 * Gives Qt's accessibility layer interfaces for the program's window, its picture buttons and its
 * staff. Qt calls the factory windowControls with a class name and an object, and the name decides
 * which interface is made. The interfaces hold no copy of the widget's state: role, state, actions
 * and text are read from the widget when asked for. A request to press goes the other way, back to
 * the button as a click.
 */
#include "accessibility.h"

#include "picturebutton.h"
#include "staffcanvas.h"

#include <QAccessibleWidget>

namespace {

class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::Role role() const override
    {
        // The same isChoosable test decides the role, the checkable flag and the action's name, so
        // the three agree for a reader.
        return button()->isChoosable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        // The base state brings what holds for any widget, such as focus and being disabled; the
        // button's own flags go on top.
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isChoosable();
        state.checked = button()->isChosen();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled button offers no press or toggle, as a mouse could not click it either.
        if (widget()->isEnabled())
            names << (button()->isChoosable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    // Toggling a note button is pressing it: the melody's rules decide what it then shows.
    // Pressed later from the event loop, as a click is, not inside the caller's request.
    void doAction(const QString &action) override
    {
        // Both names are taken, whichever was offered. Enabled is asked again here, since it can
        // change after the names were listed.
        if ((action == pressAction() || action == toggleAction()) && widget()->isEnabled())
            button()->animateClick();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor takes nothing but a PictureButton.
    PictureButton *button() const { return static_cast<PictureButton *>(widget()); }
};

// The staff's melody as read-only text, with no caret and no selection.
class StaffAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StaffAccessible(StaffCanvas *staff)
        : QAccessibleWidget(staff, QAccessible::Graphic)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the text base lies at another address within the object than the first
        // base, and a void pointer cannot correct that later.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override
    {
        // The end is exclusive: text(2, 5) is mid(2, 3), the characters at 2, 3 and 4.
        return melody().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(melody().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // The whole text is one run without attributes.
        return {};
    }

    using QAccessibleWidget::text;

private:
    const QString &melody() const { return static_cast<StaffCanvas *>(widget())->melodyText(); }
};

QAccessibleInterface *windowControls(const QString &className, QObject *object)
{
    // A plain widget would be a mere filler; the program's window is its frame.
    if (className == QLatin1String("Form1"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (className == QLatin1String("PictureButton"))
        return new PictureButtonAccessible(static_cast<PictureButton *>(object));
    if (className == QLatin1String("StaffCanvas"))
        return new StaffAccessible(static_cast<StaffCanvas *>(object));
    // Null leaves the object to Qt's other factories and its own handling.
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(windowControls);
    installed = true;
}
