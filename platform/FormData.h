// Window definitions: declarative tables of controls and event bindings,
// registered by class name under the kind "FORMDATA", and the form class's
// published fields and handlers that a definition binds to by name.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Controls.h"

namespace platform {

class TForm;

// One property of a definition, as text ("Caption" = "Start", "Enabled" = "0").
struct PropDef {
  std::string name;
  std::string value;
};

// One event binding: event name of the control ("OnClick") and the name of
// the form class's handler ("StartBtnClick").
struct EventDef {
  std::string event;
  std::string handler;
};

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// One component. `parent` names the containing group box or panel, or the
// menu or menu item of a menu item; empty for the form itself.
struct ControlDef {
  Kind kind;
  std::string name;
  std::string parent;
  Rect bounds;
  std::vector<PropDef> props;
  std::vector<EventDef> events;
};

struct FormDef {
  std::string className;  // "TMainForm"
  std::string caption;
  TBorderStyle borderStyle = TBorderStyle::bsSizeable;
  TPosition position = TPosition::poDesigned;
  int left = 0, top = 0;  // [pixels], the designed position
  int clientWidth = 0, clientHeight = 0;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // 0: none
  std::string icon;                                              // picture key (see TImage); empty: no icon
  std::string menu;                                              // name of the form's main menu; empty: none
  bool showHint = false;
  std::vector<EventDef> events;      // OnCreate, OnShow, OnActivate, OnClose, OnCloseQuery
  std::vector<ControlDef> controls;  // parents before their children
};

// The registry of definitions, keyed by kind and class name.
namespace FormRegistry {
constexpr const char* kFormData = "FORMDATA";
// Registers (or replaces) the definition under its class name and kind.
void Register(FormDef def, const std::string& kind = kFormData);
// Null when nothing is registered under that class name and kind.
const FormDef* Find(const std::string& className, const std::string& kind = kFormData);
void Reset();
}  // namespace FormRegistry

// The published part of a form class, by name: its control fields and its
// handlers. A form class T provides
//   static constexpr const char* kClassName = "TMainForm";
//   static void Publish(FormClass<T>& c);   // c.Field(...), c.Handler(...)
// for example
//   class TAboutForm : public TForm {
//    public:
//     static constexpr const char* kClassName = "TAboutForm";
//     TLabel* BuildLabel = nullptr;
//     void CloseAboutButtonClick(TObject* Sender) { Close(); }
//     static void Publish(FormClass<TAboutForm>& c) {
//       FORM_FIELD(c, TAboutForm, BuildLabel);
//       FORM_HANDLER(c, TAboutForm, CloseAboutButtonClick);
//     }
//   };
// A handler's parameters must be exactly those of the event it is bound to
// (TNotifyEvent, TKeyEvent, ... in Types.h). Every field must name a
// component of the definition; a component needs no field.
class FormClassBase {
 public:
  virtual ~FormClassBase() = default;
  // Puts the component into the field of that name; throws when the field's
  // type does not fit the component. False when the class has no such field.
  bool BindField(TForm& form, const std::string& name, TComponent* c) const;
  // The handler of that name bound to `form`, as std::function<sig> in a
  // std::any; empty when the class has no such handler.
  std::any MakeHandler(TForm& form, const std::string& name) const;
  std::vector<std::string> FieldNames() const;

 protected:
  std::map<std::string, std::function<bool(TForm&, TComponent*)>> fields_;
  std::map<std::string, std::function<std::any(TForm&)>> handlers_;
};

template <class T>
class FormClass : public FormClassBase {
 public:
  FormClass() { T::Publish(*this); }

  template <class C>
  FormClass& Field(const std::string& name, C* T::*field) {
    static_assert(std::is_base_of_v<TComponent, C>, "fields hold components");
    fields_[name] = [field](TForm& f, TComponent* c) {
      C* typed = dynamic_cast<C*>(c);
      if (!typed) return false;
      static_cast<T&>(f).*field = typed;
      return true;
    };
    return *this;
  }

  template <class... A>
  FormClass& Handler(const std::string& name, void (T::*method)(A...)) {
    handlers_[name] = [method](TForm& f) -> std::any {
      T* self = &static_cast<T&>(f);
      return std::function<void(A...)>([self, method](A... args) { (self->*method)(std::forward<A>(args)...); });
    };
    return *this;
  }
};

// Shorthands for Publish: FORM_FIELD(c, TMainForm, StartBtn); FORM_HANDLER(c, TMainForm, StartBtnClick);
#define FORM_FIELD(c, Class, name) (c).Field(#name, &Class::name)
#define FORM_HANDLER(c, Class, name) (c).Handler(#name, &Class::name)

// Builds a form's components from its definition and binds them (used by
// TApplication::CreateForm; throws std::runtime_error naming what is unknown).
class FormBuilder {
 public:
  static void Build(TForm& form, const FormDef& def, const FormClassBase& cls);
};

}  // namespace platform
