#include "app/qt/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "app/qt/busy_pointer.h"
#include "app/qt/password_edit.h"

namespace carrelo {
namespace {

// A control of the designed layout: made on `parent` under its name, at its
// designed place in the client area, with its designed caption and hint.
template <class T>
T* place(QWidget* parent, const char* name)
{
    const ControlDesign& design = controlDesign(name);
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(design.rect.left, design.rect.top, design.rect.width, design.rect.height);
    if (*design.hint)
        control->setToolTip(QString::fromUtf8(design.hint));
    if constexpr (requires { control->setText(QString()); }) {
        if (*design.caption)
            control->setText(QString::fromUtf8(design.caption));
    }
    return control;
}

// A caption's font shrinks, as the logic says, until the whole caption
// fits the control's designed box.
void fitCaption(QWidget& control)
{
    QFont font = control.font();
    auto fits = [&] { return control.sizeHint().width() <= control.width(); };
    if (font.pointSizeF() > 0) {
        fittedCaptionSize(font.pointSizeF(), kSmallestCaptionPixels * 72.0 / 96.0, 0.25, [&](double size) {
            if (size != font.pointSizeF()) {
                font.setPointSizeF(size);
                control.setFont(font);
            }
            return fits();
        });
    } else {
        fittedCaptionSize(font.pixelSize(), kSmallestCaptionPixels, 1, [&](int size) {
            if (size != font.pixelSize()) {
                font.setPixelSize(size);
                control.setFont(font);
            }
            return fits();
        });
    }
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QMessageBox::StandardButton standardButton(BoxButton button)
{
    switch (button) {
    case BoxButton::Ok: return QMessageBox::Ok;
    case BoxButton::Cancel: return QMessageBox::Cancel;
    case BoxButton::Yes: return QMessageBox::Yes;
    case BoxButton::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::None: return QMessageBox::NoIcon;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

TfrmCarrelo::TfrmCarrelo(Settings settings, RegionalSettings regional, WindowEnvironment environment,
                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCarrelo"));
    setWindowTitle(QString::fromUtf8(kWindowCaption));
    // Placed where designed, not centred; controls keep their places on resize.
    move(kWindowLeft, kWindowTop);
    resize(kClientWidth, kClientHeight);

    buildControls();

    logic_ = std::make_unique<WindowLogic>(static_cast<WindowShell&>(*this), std::move(settings), std::move(regional),
                                           std::move(environment));

    // The system's request to stop is looked for also while a box waits
    // for the operator: it closes the box and then the window.
    auto* interruptWatch = new QTimer(this);
    connect(interruptWatch, &QTimer::timeout, this, [this] { logic_->pollInterrupt(); });
    interruptWatch->start(kInterruptPollMs);
}

TfrmCarrelo::~TfrmCarrelo() = default;

void TfrmCarrelo::buildControls()
{
    // In the order of the designed layout.
    Ed_Access = place<QLineEdit>(this, "Ed_Access");
    Ed_Firebird = place<QLineEdit>(this, "Ed_Firebird");

    // Speed buttons: they take no focus from the edits.
    Bt_Access = place<QToolButton>(this, "Bt_Access");
    Bt_Access->setFocusPolicy(Qt::NoFocus);
    connect(Bt_Access, &QToolButton::clicked, this, &TfrmCarrelo::Bt_AccessClick);
    Bt_Firebird = place<QToolButton>(this, "Bt_Firebird");
    Bt_Firebird->setFocusPolicy(Qt::NoFocus);
    connect(Bt_Firebird, &QToolButton::clicked, this, &TfrmCarrelo::Bt_FirebirdClick);

    Label1 = place<QLabel>(this, "Label1");
    Label2 = place<QLabel>(this, "Label2");

    Button1 = place<QPushButton>(this, "Button1");
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TfrmCarrelo::Button1Click);

    Bar = place<QProgressBar>(this, "Bar");
    Bar->setOrientation(Qt::Horizontal);
    Bar->setRange(0, kBarMaximum);
    Bar->setValue(0);
    Bar->setTextVisible(false);

    Lv_registro = place<QTreeWidget>(this, "Lv_registro");
    Lv_registro->setColumnCount(1);
    Lv_registro->setHeaderLabels({QString::fromUtf8(kListHeading)});
    Lv_registro->header()->setStretchLastSection(false);
    Lv_registro->setColumnWidth(0, kListColumnWidth);
    Lv_registro->setRootIsDecorated(false);
    Lv_registro->setItemsExpandable(false);
    Lv_registro->setUniformRowHeights(true);
    Lv_registro->setSelectionMode(QAbstractItemView::SingleSelection);
    Lv_registro->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv_registro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lv_registro->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Ed_senha = place<HashPasswordEdit>(this, "Ed_senha");

    Label3 = place<QLabel>(this, "Label3");

    for (const ControlDesign& design : frmCarreloControls()) {
        if (*design.caption)
            fitCaption(*findChild<QWidget*>(QString::fromLatin1(design.name), Qt::FindDirectChildrenOnly));
    }

    // The designed keyboard order; Bar keeps its place in it but takes no focus.
    QWidget* previous = nullptr;
    for (const ControlDesign* design : keyboardOrder()) {
        if (design->tabOrder < 0)
            break;
        auto* next = findChild<QWidget*>(QString::fromLatin1(design->name), Qt::FindDirectChildrenOnly);
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
}

void TfrmCarrelo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmCarrelo::FormShow()
{
    logic_->FormShow();
}

void TfrmCarrelo::setPaths(const std::optional<QString>& accessPath,
                           const std::optional<QString>& firebirdPath)
{
    if (accessPath)
        Ed_Access->setText(*accessPath);
    if (firebirdPath)
        Ed_Firebird->setText(*firebirdPath);
}

void TfrmCarrelo::Bt_AccessClick()
{
    logic_->Bt_AccessClick();
}

void TfrmCarrelo::Bt_FirebirdClick()
{
    logic_->Bt_FirebirdClick();
}

void TfrmCarrelo::Button1Click()
{
    logic_->Button1Click();
}

void TfrmCarrelo::closeEvent(QCloseEvent* event)
{
    if (logic_->requestClose())
        event->accept();
    else
        event->ignore();
}

void TfrmCarrelo::FormClose()
{
    logic_->FormClose();
}

QLineEdit* TfrmCarrelo::edit(Edit which) const
{
    switch (which) {
    case Edit::Ed_Access: return Ed_Access;
    case Edit::Ed_Firebird: return Ed_Firebird;
    case Edit::Ed_senha: return Ed_senha;
    }
    return Ed_senha;
}

std::string TfrmCarrelo::text(Edit which)
{
    return edit(which)->text().toStdString();
}

void TfrmCarrelo::setText(Edit which, const std::string& text)
{
    edit(which)->setText(fromUtf8(text));
}

void TfrmCarrelo::clearStatusLines()
{
    Lv_registro->clear();
}

void TfrmCarrelo::addStatusLine(const std::string& line)
{
    // Appended only; the list is not scrolled to it, the operator scrolls.
    new QTreeWidgetItem(Lv_registro, QStringList{fromUtf8(line)});
}

void TfrmCarrelo::showProgress(int maximum, int position)
{
    Bar->setRange(0, maximum);
    Bar->setValue(position);
}

BoxButton TfrmCarrelo::showBox(const OperatorBox& box)
{
    PointerForOperator pointer;
    QMessageBox::StandardButtons buttons;
    for (BoxButton button : box.buttons)
        buttons |= standardButton(button);
    QMessageBox shown(standardIcon(box.icon), fromUtf8(box.caption), fromUtf8(box.text), buttons, this);
    shown.setWindowModality(Qt::ApplicationModal);
    shown.setDefaultButton(standardButton(box.defaultButton));
    // Escape and the box's close button click it.
    shown.setEscapeButton(standardButton(box.escapeButton));
    const int answer = shown.exec();
    for (BoxButton button : box.buttons) {
        if (answer == standardButton(button))
            return button;
    }
    // Closed some other way: as by its close button.
    return box.escapeButton;
}

std::optional<std::string> TfrmCarrelo::chooseFile(const FileFilter& filter)
{
    PointerForOperator pointer;
    if (!OPD_AbreArquivo) {
        OPD_AbreArquivo = new QFileDialog(this);
        OPD_AbreArquivo->setObjectName(QStringLiteral("OPD_AbreArquivo"));
        OPD_AbreArquivo->setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name that does not exist is accepted: the logic reports it.
        OPD_AbreArquivo->setFileMode(QFileDialog::AnyFile);
    }
    OPD_AbreArquivo->setNameFilter(QString::fromUtf8(filter.label));
    if (OPD_AbreArquivo->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = OPD_AbreArquivo->selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first().toStdString();
}

void TfrmCarrelo::closeOpenDialogs()
{
    // Innermost first. A box is answered by its escape button; the open-file
    // dialog is cancelled.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->escapeButton())
            box->escapeButton()->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            break;
        if (QApplication::activeModalWidget() == modal)
            break;
    }
}

void TfrmCarrelo::startRun(const RunInputs& inputs)
{
    BusyPointer busy;
    logic_->run(inputs);
}

void TfrmCarrelo::processPendingMessages()
{
    QCoreApplication::processEvents();
}

void TfrmCarrelo::rowDone()
{
    // Repaints the bar and the list; clicks and keys wait for the next
    // processing point, while a close request from the window system gets
    // through and stops the run at the next row.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmCarrelo::closeWindow()
{
    close();
}

}  // namespace carrelo
