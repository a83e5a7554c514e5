/*
 * Checks the run-time class model that forms and their storage build on: class references and
 * their registry, events, properties reached by name, component ownership and collections. The
 * tests use the classes of TestClasses.h, mostly a root that owns gauges, and compare what is
 * reached by name with what the typed methods say. The class registry is shared by the whole
 * process, so tests that look classes up register them first.
 */
#include "TestClasses.h"

#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Used by the registry test alone, which can therefore unregister it without taking a class away
// from other tests.
class TOther : public TComponent {
  SURVEY_CLASS(TOther, TComponent)
public:
  using TComponent::TComponent;
};

TEST(ObjectModel, ClassReferencesNameCreateAndTest) {
  RegisterTestClasses();
  TTestRoot Root(nullptr);
  TClass C = FindClass("tgauge");  // names compare without case
  ASSERT_EQ(C, TGauge::StaticClass());
  // Root becomes the owner and frees the component, so the test does not delete it.
  TComponent* G = CreateComponent(C, &Root);
  EXPECT_EQ(G->ClassName(), "TGauge");
  EXPECT_EQ(G->Owner(), &Root);
  EXPECT_TRUE(G->InheritsFrom(TComponent::StaticClass()));
  EXPECT_TRUE(G->InheritsFrom(TPersistent::StaticClass()));
  EXPECT_FALSE(G->InheritsFrom(TTestRoot::StaticClass()));
  EXPECT_TRUE(G->Is<TGauge>());
  // InheritsFrom accepts any ancestor, while IsExactly accepts the object's own class alone.
  EXPECT_TRUE(IsExactly(G, TGauge::StaticClass()));
  EXPECT_FALSE(IsExactly(G, TComponent::StaticClass()));
  EXPECT_EQ(G->ClassParent(), TComponent::StaticClass());
  EXPECT_THROW(G->As<TTestRoot>(), EInvalidCast);
  // A descendant's metaclass creates the descendant.
  TComponent* R2 = CreateComponent(TTestRoot2::StaticClass(), &Root);
  EXPECT_EQ(R2->ClassName(), "TTestRoot2");
  EXPECT_TRUE(R2->InheritsFrom(TTestRoot::StaticClass()));
}

TEST(ObjectModel, RegistryFindsRefusesAndAliases) {
  RegisterTestClasses();
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  try {
    FindClass("TNoSuchClass");
    FAIL() << "FindClass of an unknown class must raise";
  } catch (const EClassNotFound& E) {
    EXPECT_EQ(E.Message(), "Class TNoSuchClass not found");
  }
  RegisterClass(TGauge::StaticClass());  // again: no error
  // Another class under a taken name is refused.
  TMetaClass Impostor("TGauge", TComponent::StaticClass());
  // A name belongs to one metaclass object. Registering the same one again is harmless, but a
  // different one would change which class the name creates.
  EXPECT_THROW(RegisterClass(&Impostor), EFilerError);
  // The alias is a second name for lookups; the class keeps its own.
  RegisterClassAlias(TGauge::StaticClass(), "TOldGauge");
  EXPECT_EQ(FindClass("TOldGauge"), TGauge::StaticClass());
  RegisterClass<TOther>();
  EXPECT_EQ(GetClass("TOther"), TOther::StaticClass());
  UnRegisterClass(TOther::StaticClass());
  EXPECT_EQ(GetClass("TOther"), nullptr);
}

TEST(ObjectModel, AssignRefusesUnknownPairsWithClassNames) {
  TTestPen Pen;
  TGauge Gauge(nullptr);
  try {
    Pen.Assign(&Gauge);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Cannot assign a TGauge to a TTestPen");
  }
  try {
    // A nil source goes through the same refusal and is named "nil" in the message, rather than
    // being followed.
    Pen.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Cannot assign a nil to a TTestPen");
  }
  TTestPen Other;
  Other.SetWidth(4);
  Pen.Assign(&Other);
  EXPECT_EQ(Pen.Width(), 4);
}

TEST(ObjectModel, EventsAreEqualForTheSameMethodOfTheSameObject) {
  TTestRoot A(nullptr), B(nullptr);
  // E1 and E2 are built separately, so their equality must come from comparing the object and the
  // method, not from a shared copy.
  TNotifyEvent E1(&A, &TTestRoot::GaugeChange);
  TNotifyEvent E2(&A, &TTestRoot::GaugeChange);
  TNotifyEvent OtherObject(&B, &TTestRoot::GaugeChange);
  TNotifyEvent OtherMethod(&A, &TTestRoot::OtherChange);
  EXPECT_TRUE(E1 == E2);
  EXPECT_FALSE(E1 == OtherObject);
  EXPECT_FALSE(E1 == OtherMethod);
  EXPECT_FALSE(E1 == nullptr);
  EXPECT_TRUE(TNotifyEvent() == nullptr);
  // The method published under a name is the same method.
  TMethod ByName{&A, A.ClassType()->FindMethod("gaugechange")->Code};
  // The lookup by name ignores case, and an event built from the found code equals one built from
  // the member pointer. The next line goes the opposite way, from code to published name.
  EXPECT_TRUE(TNotifyEvent(ByName) == E1);
  EXPECT_EQ(A.ClassType()->MethodName(*E1.Method().Code), "GaugeChange");
  // The handler runs on A, the object bound into the event; B is merely passed as the sender.
  E1(&B);
  EXPECT_EQ(A.Changes, 1);
  EXPECT_EQ(A.LastSender, &B);
  // A lambda is only ever equal to its own copies.
  TNotifyEvent L([](TObject*) {});
  TNotifyEvent LCopy = L;
  EXPECT_TRUE(L == LCopy);
  EXPECT_FALSE(L == TNotifyEvent([](TObject*) {}));
  // A method of another signature cannot become a notify event.
  using TIntEvent = TEvent<void(Integer)>;
  TIntEvent IntEvent([](Integer) {});
  // The raw method has lost its static type, so the mismatch can only be caught at run time, by an
  // exception.
  EXPECT_THROW(TNotifyEvent(IntEvent.Method()), EInvalidCast);
}

TEST(ObjectModel, AHandlerThatFreesItsHolderRunsToItsEnd) {
  // A click handler that frees the control holding it (closing its own form) must
  // still find its captured state whole until it returns.
  struct THolder {
    TNotifyEvent OnClick;
  };
  bool ClosureGone = false;
  struct TWitness {
    bool* Gone;
    // Tells when the last owner of the witness is gone, and with it the closure that captured it.
    ~TWitness() { *Gone = true; }
  };
  auto* Holder = new THolder;
  auto Witness = std::make_shared<TWitness>(TWitness{&ClosureGone});
  ClosureGone = false;  // the temporary copied into the shared one has gone
  bool SeenAlive = false;
  // The closure holds Holder as a plain pointer but shares ownership of Witness, so the witness
  // lives as long as some copy of the closure does.
  Holder->OnClick = TNotifyEvent([Holder, Witness, &SeenAlive, &ClosureGone](TObject*) {
    // Destroys the event while its own call is still running. The call must keep the closure alive
    // by itself, or the captures read on the next line would be gone.
    delete Holder;
    SeenAlive = !ClosureGone && Witness->Gone == &ClosureGone;
  });
  // Leaves the closure as the sole owner; otherwise the test's own reference would keep the
  // witness alive and prove nothing.
  Witness.reset();
  Holder->OnClick(nullptr);
  EXPECT_TRUE(SeenAlive);
  // Once the call has returned, the closure must be released, not kept for good.
  EXPECT_TRUE(ClosureGone);
}

TEST(ObjectModel, PropertiesByName) {
  TTestRoot Root(nullptr);
  auto* G = new TGauge(&Root);
  SetOrdProp(G, "Level", 42);
  EXPECT_EQ(G->Level(), 42);
  EXPECT_EQ(GetOrdProp(G, "level"), 42);
  SetEnumProp(G, "Style", "gsSunken");
  EXPECT_EQ(G->Style(), gsSunken);
  EXPECT_EQ(GetEnumProp(G, "Style"), "gsSunken");
  EXPECT_THROW(SetEnumProp(G, "Style", "gsNone"), EPropertyError);
  EXPECT_THROW(SetOrdProp(G, "Style", 3), ERangeError);  // no such enumeration value
  // The text names the grid first, but reading it back gives the labels first: a set keeps no
  // order, so the output has an order of its own. The last argument of GetSetProp asks for the
  // brackets.
  SetSetProp(G, "Options", "[goGrid, goLabels]");
  EXPECT_EQ(G->Options(), (TGaugeOptions{goLabels, goGrid}));
  EXPECT_EQ(GetSetProp(G, "Options", true), "[goLabels,goGrid]");
  SetStrProp(G, "Caption", "Profile");
  EXPECT_EQ(G->Caption(), "Profile");
  SetStrProp(G, "Hint", "Ω");  // a wide property through UTF-8
  EXPECT_EQ(G->Hint(), u"Ω");
  SetFloatProp(G, "Scale", 2.5);
  EXPECT_EQ(G->Scale, 2.5);
  // 2 to the power 40 does not fit in 32 bits, so a value cut short on the way would show.
  SetInt64Prop(G, "Big", Int64(1) << 40);
  EXPECT_EQ(GetInt64Prop(G, "Big"), Int64(1) << 40);
  EXPECT_EQ(GetObjectProp(G, "Pen"), G->Pen());
  auto* H = new TGauge(&Root);
  SetObjectProp(G, "Buddy", H);
  EXPECT_EQ(G->Buddy(), H);
  // Root is a component, but the property takes only a TGauge. The class is checked at run time
  // because the call accepts any object.
  EXPECT_THROW(SetObjectProp(G, "Buddy", &Root), EPropertyError);  // not a TGauge
  TMethod M{&Root, Root.ClassType()->FindMethod("GaugeChange")->Code};
  SetMethodProp(G, "OnChange", M);
  // Fires OnChange, which proves that the method set by name can really be called on Root.
  G->Change();
  EXPECT_EQ(Root.Changes, 1);
  EXPECT_TRUE(GetMethodProp(G, "OnChange") == M);
  EXPECT_THROW(GetOrdProp(G, "Nonsense"), EPropertyError);
  EXPECT_THROW(GetOrdProp(G, "Caption"), EPropertyError);  // wrong kind
  EXPECT_TRUE(IsPublishedProp(G, "Tag"));                  // inherited
  EXPECT_EQ(PropType(G, "Axes"), tkClass);
}

TEST(ObjectModel, PropertyListsAreSortedAndFiltered) {
  TPropList Events = GetPropList(TGauge::StaticClass(), tkMethods);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0]->Name, "OnChange");
  TPropList All = GetPropList(TGauge::StaticClass());
  // Names are compared in lower case and must strictly rise, so a name listed twice would fail as
  // well.
  for (size_t I = 1; I < All.size(); ++I)
    EXPECT_LT(LowerCase(All[I - 1]->Name), LowerCase(All[I]->Name));
  // Declaration order: inherited properties first.
  TPropList Declared = GetPropList(TGauge::StaticClass(), tkProperties, false);
  // Stops the test here if the list is too short, before the indexing below would run past its
  // end.
  ASSERT_GE(Declared.size(), 3u);
  EXPECT_EQ(Declared[0]->Name, "Name");
  EXPECT_EQ(Declared[1]->Name, "Tag");
  EXPECT_EQ(Declared[2]->Name, "Level");
  TPropList Ordinals = GetPropList(TGauge::StaticClass(), tkOrdinal);
  for (PPropInfo P : Ordinals) EXPECT_TRUE(tkOrdinal.Contains(P->Kind())) << P->Name;
}

TEST(Component, OwnerFreesAndNamesAreUnique) {
  auto* Root = new TTestRoot(nullptr);
  auto* A = new TGauge(Root);
  A->SetName("Gauge1");
  EXPECT_EQ(Root->Gauge1, A);  // the published field follows the name
  auto* B = new TGauge(Root);
  // Names must be unique within an owner whatever their case, and must be identifiers, so one
  // starting with a digit is refused too.
  EXPECT_THROW(B->SetName("gauge1"), EComponentError);
  EXPECT_THROW(B->SetName("2nd"), EComponentError);
  B->SetName("Gauge2");
  EXPECT_EQ(Root->FindComponent("GAUGE2"), B);
  EXPECT_EQ(Root->ComponentCount(), 2);
  // Moving B to the front pushes A to index 1.
  B->SetComponentIndex(0);
  EXPECT_EQ(Root->Components(0), B);
  EXPECT_EQ(A->ComponentIndex(), 1);
  EXPECT_THROW(Root->Components(2), EListError);
  // Root has a published field for Gauge1 but A no longer bears that name, so the field is cleared
  // rather than left pointing at A.
  A->SetName("Renamed");
  EXPECT_EQ(Root->Gauge1, nullptr);
  delete B;
  EXPECT_EQ(Root->ComponentCount(), 1);
  // Freeing a component takes it out of its owner's list and also clears the field that carried
  // its name.
  EXPECT_EQ(Root->Gauge2, nullptr);
  delete Root;  // frees A; the sanitizer build checks nothing leaks
}

TEST(Component, FreeNotificationClearsReferences) {
  // Same owner, and across owners.
  TTestRoot Root1(nullptr), Root2(nullptr);
  auto* A = new TGauge(&Root1);
  auto* B = new TGauge(&Root1);
  auto* C = new TGauge(&Root2);
  // B shares A's owner and C does not, so deleting A must reach referrers along both ways.
  B->SetBuddy(A);
  C->SetBuddy(A);
  delete A;
  EXPECT_EQ(B->Buddy(), nullptr);
  EXPECT_EQ(C->Buddy(), nullptr);
  // Freeing the referring side first leaves nothing dangling behind.
  auto* D = new TGauge(&Root1);
  C->SetBuddy(D);
  // C goes first and must withdraw from D's notifications, or deleting D would call into freed
  // memory.
  delete C;
  delete D;
}

TEST(Component, StateAndLoadedFlags) {
  TTestRoot Root(nullptr);
  auto* G = new TGauge(&Root);
  EXPECT_TRUE(G->ComponentState().Empty());
  // The flag reaches components that Root already owns; one created afterwards takes it over from
  // its owner.
  Root.SetDesigning(true);
  EXPECT_TRUE(G->ComponentState().Contains(csDesigning));
  auto* Late = new TGauge(&Root);
  EXPECT_TRUE(Late->ComponentState().Contains(csDesigning));
  // Marks Root and what it owns without freeing anything, so G can still be asked for its state.
  Root.Destroying();
  EXPECT_TRUE(G->ComponentState().Contains(csDestroying));
}

TEST(Collection, ItemsIndexUpdatesAndNamePath) {
  TTestRoot Root(nullptr);
  auto* G = new TGauge(&Root);
  G->SetName("Gauge1");
  TOwnedCollection* Axes = G->Axes();
  auto* X = Axes->AddItem<TAxisItem>();
  auto* Y = Axes->AddItem<TAxisItem>();
  X->Title = "X";
  Y->Title = "Y";
  EXPECT_EQ(Axes->Count(), 2);
  EXPECT_EQ(Y->Index(), 1);
  Y->SetIndex(0);
  EXPECT_EQ(Axes->Items(0), Y);
  EXPECT_EQ(X->Index(), 1);
  // The path joins the owner's name, the property that holds the collection and the current index,
  // which is 1 because Y was moved in front.
  EXPECT_EQ(X->GetNamePath(), "Gauge1.Axes[1]");
  // An ID stays with its item, while the index follows the position; FindItemID therefore still
  // finds X after the move.
  EXPECT_NE(X->ID(), Y->ID());
  EXPECT_EQ(Axes->FindItemID(X->ID()), X);
  EXPECT_THROW(Axes->Items(5), EListError);
  delete X;  // an item leaves its collection when freed
  EXPECT_EQ(Axes->Count(), 1);
  // Assign copies items.
  TOwnedCollection Copy(nullptr, TAxisItem::StaticClass());
  Copy.Assign(Axes);
  ASSERT_EQ(Copy.Count(), 1);
  EXPECT_EQ(static_cast<TAxisItem*>(Copy.Items(0))->Title, "Y");
}

TEST(Collection, UpdateRunsOnceAfterTheOutermostEndUpdate) {
  struct TCounting : TCollection {
    using TCollection::TCollection;
    Integer Updates = 0;
    void Update(TCollectionItem*) override { ++Updates; }
  } C(TAxisItem::StaticClass());
  // The calls nest and are counted: two begins need two ends, and the two adds between them are
  // reported as one update.
  C.BeginUpdate();
  C.BeginUpdate();
  C.Add();
  C.Add();
  C.EndUpdate();
  EXPECT_EQ(C.Updates, 0);
  C.EndUpdate();
  EXPECT_EQ(C.Updates, 1);
  // Outside such a pair, a change is reported at once.
  C.Add();
  EXPECT_EQ(C.Updates, 2);
}

}  // namespace
