#pragma once
// The main window: its components in their designed order, its two flags, and its handlers.
// Names are the design's; where a control's name and its handler's do not say what the control
// is, the line ends with the name the user sees on it (a hint or a caption).

#include "components/controls/FileDialog.h"
#include "components/controls/Form.h"
#include "components/controls/Image.h"
#include "components/controls/Label.h"
#include "components/controls/Panel.h"
#include "components/controls/RxSlider.h"
#include "components/controls/SpeedButton.h"
#include "components/controls/TextListBox.h"
#include "components/controls/Timer.h"
#include "components/controls/TrackBar.h"
#include "media/AudioMixer.h"
#include "media/MediaPlayer.h"

#include <string>
#include <vector>

class TForm1 : public TForm {
public:
    TForm1();

    TMediaPlayer* Player;
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;
    TTextListBox* Lista;
    TOpenDialog* OpenDialog2;
    TTimer* Timer1;
    TPanel* Panel1;
    TPanel* Panel2;
    TSpeedButton* SpeedButton5;   // "Sposta su"
    TSpeedButton* SpeedButton6;   // "Sposta giu"
    TLabel* Label2;
    TPanel* Panel3;
    TPanel* Panel5;
    TRxSlider* Slider;
    TSpeedButton* SpeedButton8;   // "elimina"
    TSpeedButton* cancella;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton7;
    TSpeedButton* SpeedButton10;
    TPanel* Panel6;
    TImage* Image2;               // "Indietro"
    TImage* Image4;               // "Play"
    TImage* Image8;               // "Pausa"
    TImage* Image9;               // "Stop"
    TImage* Image10;              // "Avanti"
    TPanel* Panel4;
    TSpeedButton* ChangeVisib;
    TSpeedButton* SpeedButton3;   // "Chiudi"
    TSpeedButton* SpeedButton9;
    TSpeedButton* volumeon;
    TSpeedButton* volumeoff;
    TAudioMixer* Mixer;
    TTrackBar* TrackBar;
    TPanel* Panel7;
    TSpeedButton* VideoIndietro;
    TSpeedButton* VideoAvanti;
    TLabel* Label1;

    bool MuteOn = false;       // the mute value sent with every volume write
    bool ShowingList = false;  // true while the full window shows, false in the compact strip

    // Shell
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void SpeedButton9Click(TObject* Sender);   // "Chiudi" (SpeedButton3)

    // Compact strip
    void ChangeVisibClick(TObject* Sender);
    void ChangeVisibMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

    // Play list editing
    void AggiungiVideoAllaListaEsecuzione1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);   // "elimina" (SpeedButton8)
    void cancellaClick(TObject* Sender);
    void SpeedButton5Click(TObject* Sender);   // "Sposta su"
    void SpeedButton4Click(TObject* Sender);   // "Sposta giu" (SpeedButton6)

    // Play list files
    void SalvaListaesecuzione1Click(TObject* Sender);
    void ApriListaEsecuzione1Click(TObject* Sender);

    // Playback
    void ApriFileVideo1Click(TObject* Sender);
    void Image6Click(TObject* Sender);         // "Play" (Image4)
    void Image5Click(TObject* Sender);         // "Pausa" (Image8)
    void Image7Click(TObject* Sender);         // "Stop" (Image9)
    void Image1Click(TObject* Sender);         // "Indietro" (Image2)
    void Image3Click(TObject* Sender);         // "Avanti" (Image10)
    void VideoIndietroClick(TObject* Sender);
    void VideoAvantiClick(TObject* Sender);
    void ListaDblClick(TObject* Sender);
    void PlayerNotify(TObject* Sender);
    void PlayerVideoKey(TObject* Sender, TVideoKey Key);
    // The keyboard's play key: "Pausa" while a clip plays, "Play" otherwise.
    void PlayOrPause();

    // Position slider
    void Timer1Timer(TObject* Sender);
    void SliderMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SliderMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // Volume
    void TrackBarChange(TObject* Sender);
    void volumeonClick(TObject* Sender);
    void volumeoffClick(TObject* Sender);
    void MixerControlChange(TObject* Sender, std::uintptr_t MixerH, int ID);
    void MixerReconnect(TObject* Sender);

    // About
    void InfosuSequora1Click(TObject* Sender);

    // Desktop
    // Files handed to the program when it starts, in their order: list files are loaded, other
    // files appended, and the first of those starts playing.
    void OpenStartupFiles(const std::vector<std::string>& files);
    // A file the desktop's media controls hand over: a list file's entries are appended and the
    // first of them plays, any other file is appended and plays. A list that fails to load
    // throws its error.
    void OpenHandedFile(const std::string& file);
    // Files dropped on the play list: list files are loaded, other files appended; nothing plays.
    void ListaDropFiles(TObject* Sender, const std::vector<std::string>& files);

private:
    void LoadListFile(const std::string& path);
    int AddFiles(const std::vector<std::string>& files);

    void StartClip();
    void OpenCurrentEntry();
    std::string EntryAfterCurrent() const;
    int ReadVolume();
    void ShowNoMixerWarning();

    void ShowCompactStrip();
    void ShowFullWindow();

    void CreateComponents();
    void PlaceWindowChildren();
    void PlaceListPanels();
    void PlaceControlPanel();
    void BindEvents();
    void BindKeys();
    void DescribeControls();
    void NameLayoutToggle();
};
