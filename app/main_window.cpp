#include "app/main_window.h"

#include <cstdlib>
#include <exception>
#include <initializer_list>

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "app/busy_pointer.h"
#include "app/file_chooser.h"
#include "app/message_boxes.h"
#include "app/password_edit.h"
#include "platform/defaults.h"
#include "platform/program_launcher.h"
#include "platform/terminal.h"

namespace carrelo {
namespace {

// A control of the designed layout: made on `parent` under its name, at its
// place in the client area.
template <class T>
T* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// The captions were laid out for the designer's font. Where the platform's
// font is wider, a caption's font shrinks until the whole caption fits the
// control's designed box, so that nothing moves and nothing is cut.
void fitCaption(QWidget& control)
{
    QFont font = control.font();
    const bool inPoints = font.pointSizeF() > 0;
    auto size = [&] { return inPoints ? font.pointSizeF() : font.pixelSize(); };
    const double smallest = inPoints ? 6.0 : 8.0;
    while (control.sizeHint().width() > control.width() && size() > smallest) {
        if (inPoints)
            font.setPointSizeF(font.pointSizeF() - 0.25);
        else
            font.setPixelSize(font.pixelSize() - 1);
        control.setFont(font);
    }
}

}  // namespace

TfrmCarrelo::TfrmCarrelo(Settings settings, RegionalSettings regional, WindowSeams seams,
                         QWidget* parent)
    : QWidget(parent), seams_(std::move(seams))
{
    setObjectName(QStringLiteral("frmCarrelo"));
    setWindowTitle(QStringLiteral("Transfe base de dados MS Access para Firebird"));
    // Placed where designed, not centred; controls keep their places on resize.
    move(341, 129);
    resize(393, 393);

    if (!seams_.launchProgram)
        seams_.launchProgram = [](const std::string& name) { return launchProgram(name); };
    if (!seams_.programFolder)
        seams_.programFolder = [] { return programFolder(); };
    if (!seams_.fileChooser)
        seams_.fileChooser = std::make_unique<QtFileChooser>(this);
    if (!seams_.messageBoxes)
        seams_.messageBoxes = std::make_unique<QtMessageBoxes>(this);
    if (!seams_.endProgram)
        seams_.endProgram = [] { std::_Exit(EXIT_FAILURE); };
    if (!seams_.interruptRequested)
        seams_.interruptRequested = [] { return interruptRequested(); };

    buildControls(settings);

    // A request to stop from the system is a close: during a run it stops
    // the run at the next row boundary, with that row committed.
    port_ = std::make_unique<WindowPort>(
        *Lv_registro, *Bar, *seams_.messageBoxes,
        [this] {
            if (seams_.interruptRequested())
                closeRequested_ = true;
            return closeRequested_;
        },
        seams_.endProgram, seams_.repaintIntervalMs);
    auto* interruptWatch = new QTimer(this);
    connect(interruptWatch, &QTimer::timeout, this, [this, interruptWatch] {
        if (!seams_.interruptRequested())
            return;
        interruptWatch->stop();
        close();
    });
    interruptWatch->start(200);
    // The commit interval is the technician's choice, in the settings file.
    MigrationOptions options = seams_.migrationOptions;
    options.commitEvery = settings.commitEvery;
    migration_ = std::make_unique<Migration>(*port_, std::move(settings), std::move(regional),
                                             std::move(options));
}

TfrmCarrelo::~TfrmCarrelo() = default;

void TfrmCarrelo::buildControls(const Settings& settings)
{
    // In the order of the designed layout; positions are in the client area.
    Ed_Access = place<QLineEdit>(this, "Ed_Access", 16, 24, 282, 23);
    Ed_Access->setToolTip(QStringLiteral("Caminho do banco de dados TAROVE.MDB"));

    Ed_Firebird = place<QLineEdit>(this, "Ed_Firebird", 16, 71, 282, 23);
    Ed_Firebird->setToolTip(QStringLiteral("Caminho do banco de dados BancoTarove.fdb"));

    // Speed buttons: they take no focus from the edits.
    Bt_Access = place<QToolButton>(this, "Bt_Access", 304, 22, 67, 22);
    Bt_Access->setText(QStringLiteral("Pesquisa."));
    Bt_Access->setFocusPolicy(Qt::NoFocus);
    connect(Bt_Access, &QToolButton::clicked, this, &TfrmCarrelo::Bt_AccessClick);

    Bt_Firebird = place<QToolButton>(this, "Bt_Firebird", 304, 70, 67, 24);
    Bt_Firebird->setText(QStringLiteral("Pesquisa."));
    Bt_Firebird->setFocusPolicy(Qt::NoFocus);
    connect(Bt_Firebird, &QToolButton::clicked, this, &TfrmCarrelo::Bt_FirebirdClick);

    Label1 = place<QLabel>(this, "Label1", 16, 9, 152, 15);
    Label1->setText(QStringLiteral("Banco de dados TAROVE 3.0.1"));

    Label2 = place<QLabel>(this, "Label2", 17, 56, 143, 15);
    Label2->setText(QStringLiteral("Banco de dados TAROVE 4.0"));

    Button1 = place<QPushButton>(this, "Button1", 16, 124, 354, 32);
    Button1->setText(QStringLiteral("Iniciar transferência de registro para o novo banco de dados."));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TfrmCarrelo::Button1Click);

    Bar = place<QProgressBar>(this, "Bar", 17, 160, 351, 31);
    Bar->setOrientation(Qt::Horizontal);
    Bar->setRange(0, 100);
    Bar->setValue(0);
    Bar->setTextVisible(false);

    Lv_registro = place<QTreeWidget>(this, "Lv_registro", 19, 200, 352, 184);
    Lv_registro->setColumnCount(1);
    Lv_registro->setHeaderLabels({QStringLiteral("Status da tranferência:")});
    Lv_registro->header()->setStretchLastSection(false);
    Lv_registro->setColumnWidth(0, 330);
    Lv_registro->setRootIsDecorated(false);
    Lv_registro->setItemsExpandable(false);
    Lv_registro->setUniformRowHeights(true);
    Lv_registro->setSelectionMode(QAbstractItemView::SingleSelection);
    Lv_registro->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv_registro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lv_registro->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Ed_senha = place<HashPasswordEdit>(this, "Ed_senha", 57, 99, 131, 23);
    Ed_senha->setToolTip(QStringLiteral("Senha do servidor de banco de dados"));
    Ed_senha->setText(QString::fromStdString(settings.defaultTargetPassword));

    Label3 = place<QLabel>(this, "Label3", 17, 104, 35, 15);
    Label3->setText(QStringLiteral("Senha:"));

    for (QWidget* captioned : std::initializer_list<QWidget*>{Bt_Access, Bt_Firebird, Label1, Label2,
                                                               Button1, Label3})
        fitCaption(*captioned);

    // Keyboard order; Bar keeps its place in it but takes no focus.
    setTabOrder(Ed_Access, Ed_Firebird);
    setTabOrder(Ed_Firebird, Button1);
    setTabOrder(Button1, Bar);
    setTabOrder(Bar, Lv_registro);
    setTabOrder(Lv_registro, Ed_senha);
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
    Lv_registro->clear();
    // The creation tool is a convenience: whatever stops it from starting is
    // not the operator's concern here.
    try {
        (void)seams_.launchProgram("Tavelin.exe");
    } catch (...) {
    }
    try {
        Ed_Access->setText(QString::fromStdU16String(seams_.programFolder().u16string()) +
                           QStringLiteral("TAROVE.MDB"));
    } catch (const std::exception& e) {
        reportUncaught(e.what());
    }
    Ed_Firebird->setText(QString::fromStdString(defaultTargetPath()));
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
    browse(*Ed_Access, QStringLiteral("Banco(*.mdb)"));
}

void TfrmCarrelo::Bt_FirebirdClick()
{
    browse(*Ed_Firebird, QStringLiteral("Banco(*.fdb)"));
}

void TfrmCarrelo::browse(QLineEdit& edit, const QString& filter)
{
    try {
        PointerForOperator pointer;
        const std::optional<QString> chosen = seams_.fileChooser->choose(filter);
        // A cancel leaves the edit as it was and asks nothing.
        if (!chosen)
            return;
        edit.clear();
        edit.setText(*chosen);
        if (!fileExists(chosen->toStdString()))
            seams_.messageBoxes->openError();
    } catch (const std::exception& e) {
        reportUncaught(e.what());
    }
}

void TfrmCarrelo::Button1Click()
{
    // The engine ignores a press during a run as well; returning here keeps
    // that nested press from acting on a close requested for the outer run.
    if (migration_->running())
        return;
    try {
        RunInputs inputs;
        inputs.accessPath = Ed_Access->text().toStdString();
        inputs.firebirdPath = Ed_Firebird->text().toStdString();
        // Sent as typed, blanks included; empty means the default password.
        inputs.password = Ed_senha->text().toStdString();
        inputs.host = seams_.host;
        BusyPointer busy;
        migration_->start(inputs);
    } catch (const std::exception& e) {
        reportUncaught(e.what());
    }
    if (closeRequested_) {
        // The run stopped after a committed row; now close as asked.
        closeRequested_ = false;
        close();
    }
}

void TfrmCarrelo::closeEvent(QCloseEvent* event)
{
    if (migration_->running()) {
        // The run notices this at its next row boundary; Button1Click closes
        // the window once it has returned.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmCarrelo::FormClose()
{
    migration_->disconnect();
}

void TfrmCarrelo::reportUncaught(const char* message)
{
    port_->showGeneralError(message);
}

}  // namespace carrelo
