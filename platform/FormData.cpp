/*
 * Keeps form definitions in a process-wide registry keyed by kind and class name, and turns one
 * definition into a live TForm. FormClassBase maps a form class's published field and handler
 * names to binder functions. FormBuilder::Build copies the form's own settings and creates the
 * controls in definition order, attaching each to its parent and applying its properties. It then
 * realigns, binds fields and binds events last. Any inconsistency throws std::runtime_error naming
 * the class and component, and building stops at the first one; a parent must be defined before
 * its children.
 */
#include "platform/FormData.h"

#include <map>
#include <stdexcept>

#include "platform/Forms.h"

namespace platform {

// ---- registry --------------------------------------------------------------

namespace {
// A function-local static is built on first use, whatever order the static initializers of other
// files run in.
std::map<std::pair<std::string, std::string>, FormDef>& Registry() {
  static std::map<std::pair<std::string, std::string>, FormDef> r;
  return r;
}
}  // namespace

void FormRegistry::Register(FormDef def, const std::string& kind) {
  // The key is (kind, class name); registering the same pair again replaces the earlier
  // definition.
  auto key = std::make_pair(kind, def.className);
  Registry()[key] = std::move(def);
}

const FormDef* FormRegistry::Find(const std::string& className, const std::string& kind) {
  // The pointer refers into the map: it stays valid while other definitions are added, but Reset
  // frees it.
  auto it = Registry().find({kind, className});
  return it == Registry().end() ? nullptr : &it->second;
}

void FormRegistry::Reset() { Registry().clear(); }

// ---- published names -------------------------------------------------------

bool FormClassBase::BindField(TForm& form, const std::string& name, TComponent* c) const {
  // An unknown name is not an error here (false); a known field whose binder rejects the
  // component's type throws.
  auto it = fields_.find(name);
  if (it == fields_.end()) return false;
  if (!it->second(form, c))
    throw std::runtime_error(form.ClassName() + ": field " + name + " cannot hold the " + KindName(c->GetKind()) +
                             " of that name");
  return true;
}

std::any FormClassBase::MakeHandler(TForm& form, const std::string& name) const {
  auto it = handlers_.find(name);
  // An empty any means no such handler; BindEvents turns that into an error.
  if (it == handlers_.end()) return {};
  return it->second(form);
}

std::vector<std::string> FormClassBase::FieldNames() const {
  std::vector<std::string> out;
  for (const auto& [n, f] : fields_) out.push_back(n);
  return out;
}

// ---- building --------------------------------------------------------------

namespace {

template <class F>
bool Assign(F& slot, const std::any& h) {
  // The pointer form of any_cast gives null on a mismatch instead of throwing. The stored type
  // must therefore be exactly the event's type; a merely convertible callable does not fit.
  if (const F* f = std::any_cast<F>(&h)) {
    slot = *f;
    return true;
  }
  return false;
}

// Puts handler `h` into event `event` of `c`. Throws when the component has
// no such event or the handler's parameters do not fit it.
void BindEvent(TComponent& c, const std::string& event, const std::any& h, const std::string& handler,
               const std::string& where) {
  bool known = true, fits = false;
  // The order of the casts matters. The form is a TWinControl, so it is tested before the TControl
  // branch. TUpDown's OnClick hides TControl::OnClick with another type. The TEdit branch also
  // takes TMaskEdit.
  if (auto* f = dynamic_cast<TForm*>(&c)) {
    if (event == "OnCreate")
      fits = Assign(f->OnCreate, h);
    else if (event == "OnShow")
      fits = Assign(f->OnShow, h);
    else if (event == "OnActivate")
      fits = Assign(f->OnActivate, h);
    else if (event == "OnDeactivate")
      fits = Assign(f->OnDeactivate, h);
    else if (event == "OnClose")
      fits = Assign(f->OnClose, h);
    else if (event == "OnCloseQuery")
      fits = Assign(f->OnCloseQuery, h);
    else
      known = false;
  } else if (auto* u = dynamic_cast<TUpDown*>(&c)) {
    if (event == "OnClick")
      fits = Assign(u->OnClick, h);
    else
      known = false;
  } else if (auto* e = dynamic_cast<TEdit*>(&c)) {
    if (event == "OnChange")
      fits = Assign(e->OnChange, h);
    else if (event == "OnKeyDown")
      fits = Assign(e->OnKeyDown, h);
    else if (event == "OnKeyPress")
      fits = Assign(e->OnKeyPress, h);
    else if (event == "OnClick")
      fits = Assign(e->OnClick, h);
    else
      known = false;
  } else if (auto* cb = dynamic_cast<TComboBox*>(&c)) {
    if (event == "OnChange")
      fits = Assign(cb->OnChange, h);
    else if (event == "OnKeyDown")
      fits = Assign(cb->OnKeyDown, h);
    else if (event == "OnKeyPress")
      fits = Assign(cb->OnKeyPress, h);
    else if (event == "OnClick")
      fits = Assign(cb->OnClick, h);
    else
      known = false;
  } else if (auto* g = dynamic_cast<TStringGrid*>(&c)) {
    if (event == "OnSelectCell")
      fits = Assign(g->OnSelectCell, h);
    else if (event == "OnClick")
      fits = Assign(g->OnClick, h);
    else
      known = false;
  } else if (auto* ctl = dynamic_cast<TControl*>(&c)) {
    // Every other control (label, button, check box, panel...) has OnClick only.
    if (event == "OnClick")
      fits = Assign(ctl->OnClick, h);
    else
      known = false;
  } else if (auto* m = dynamic_cast<TMenuItem*>(&c)) {
    if (event == "OnClick")
      fits = Assign(m->OnClick, h);
    else
      known = false;
  } else if (auto* t = dynamic_cast<TTimer*>(&c)) {
    if (event == "OnTimer")
      fits = Assign(t->OnTimer, h);
    else
      known = false;
  } else {
    known = false;
  }
  if (!known) throw std::runtime_error(where + ": a " + KindName(c.GetKind()) + " has no event " + event);
  if (!fits) throw std::runtime_error(where + ": handler " + handler + " does not take the parameters of " + event);
}

void BindEvents(TForm& form, TComponent& c, const std::vector<EventDef>& events, const FormClassBase& cls) {
  for (const EventDef& ev : events) {
    // Gives prefixes such as "TMainForm.Edit1.OnChange", or "TMainForm.(form).OnShow" for the form
    // itself.
    const std::string where = form.ClassName() + "." + (c.Name().empty() ? "(form)" : c.Name()) + "." + ev.event;
    std::any h = cls.MakeHandler(form, ev.handler);
    if (!h.has_value()) throw std::runtime_error(where + ": the class has no handler named " + ev.handler);
    BindEvent(c, ev.event, h, ev.handler, where);
  }
}

}  // namespace

void FormBuilder::Build(TForm& form, const FormDef& def, const FormClassBase& cls) {
  form.className_ = def.className;
  form.caption_ = def.caption;
  form.borderStyle_ = def.borderStyle;
  form.position_ = def.position;
  form.left_ = def.left;
  form.top_ = def.top;
  // The form's width and height take the definition's client size.
  form.width_ = def.clientWidth;
  form.height_ = def.clientHeight;
  form.minW_ = def.minWidth;
  form.minH_ = def.minHeight;
  form.maxW_ = def.maxWidth;
  form.maxH_ = def.maxHeight;
  form.icon_ = def.icon;
  form.showHint_ = def.showHint;

  for (const ControlDef& cd : def.controls) {
    const std::string where = def.className + "." + cd.name;
    if (cd.name.empty())
      throw std::runtime_error(def.className + ": a " + std::string(KindName(cd.kind)) + " has no name");
    if (form.FindComponent(cd.name)) throw std::runtime_error(where + ": the name is used twice");
    if (cd.kind == Kind::Form) throw std::runtime_error(where + ": a form cannot be a control");
    std::unique_ptr<TComponent> comp = NewComponent(cd.kind);
    comp->name_ = cd.name;
    comp->owner_ = &form;
    // The lookup sees only components already built, hence the rule that a parent comes first.
    TComponent* parent = cd.parent.empty() ? nullptr : form.FindComponent(cd.parent);
    if (!cd.parent.empty() && !parent)
      throw std::runtime_error(where + ": parent " + cd.parent + " is not defined before it");

    if (auto* ctl = dynamic_cast<TControl*>(comp.get())) {
      // A control with no parent sits directly on the form.
      TWinControl* host = &form;
      if (parent) {
        host = dynamic_cast<TWinControl*>(parent);
        if (!host) throw std::runtime_error(where + ": parent " + cd.parent + " cannot hold controls");
      }
      ctl->parent_ = host;
      host->children_.push_back(ctl);
      ctl->left_ = cd.bounds.left;
      ctl->top_ = cd.bounds.top;
      ctl->width_ = cd.bounds.width;
      ctl->height_ = cd.bounds.height;
    } else if (auto* item = dynamic_cast<TMenuItem*>(comp.get())) {
      if (auto* menu = dynamic_cast<TMainMenu*>(parent)) {
        item->menu_ = menu;
        menu->Items.items_.push_back(item);
      } else if (auto* up = dynamic_cast<TMenuItem*>(parent)) {
        item->menu_ = up->menu_;
        item->parentItem_ = up;
        up->Items.items_.push_back(item);
      } else {
        throw std::runtime_error(where + ": a menu item needs a main menu or menu item as parent");
      }
    } else if (parent) {
      throw std::runtime_error(where + ": a " + std::string(KindName(cd.kind)) + " has no parent");
    }

    // Properties are applied after the parent and bounds are set. A setter's exception is rethrown
    // with the component and property prefixed.
    for (const PropDef& p : cd.props) {
      bool known = false;
      try {
        known = comp->SetProperty(p.name, p.value);
      } catch (const std::exception& e) {
        throw std::runtime_error(where + "." + p.name + ": " + e.what());
      }
      if (!known)
        throw std::runtime_error(where + ": a " + std::string(KindName(cd.kind)) + " has no property " + p.name);
    }
    // The form now owns the component; the raw pointers kept in children_ and menu lists stay
    // valid, as moving the unique_ptr does not move the object.
    form.components_.push_back(std::move(comp));
  }

  if (!def.menu.empty()) {
    auto* menu = dynamic_cast<TMainMenu*>(form.FindComponent(def.menu));
    if (!menu) throw std::runtime_error(def.className + ": menu " + def.menu + " is not a main menu of the form");
    form.menu_ = menu;
  }

  // Aligned children take their places inside their parents, outermost first.
  form.Realign();
  // Components are in creation order and parents precede children, so each container is realigned
  // before the ones inside it.
  for (const auto& c : form.components_)
    if (auto* w = dynamic_cast<TWinControl*>(c.get())) w->Realign();

  // Every published field must name a component; components without a field are allowed.
  for (const std::string& field : cls.FieldNames()) {
    TComponent* c = form.FindComponent(field);
    if (!c) throw std::runtime_error(def.className + ": field " + field + " names no component of the definition");
    cls.BindField(form, field, c);
  }

  // Events come last, once every component exists. The form's own events go first. FindComponent
  // cannot fail here, since each control was added above.
  BindEvents(form, form, def.events, cls);
  for (const ControlDef& cd : def.controls) BindEvents(form, *form.FindComponent(cd.name), cd.events, cls);
}

}  // namespace platform
