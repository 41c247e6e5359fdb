/*
 * Holds the settings and overlay effects of the video mixer and publishes them by key. Each setter
 * opens a change notice and then overwrites its field, without comparing the old and new values,
 * so storing an equal value goes through a notice too. The two active flags have no storage of
 * their own: they are computed from an effect and its assignment, and the class description ties
 * them to both keys. The transition has no setter and is created by its getter.
 */
#include "Classes/core/MixerVideo.h"

#include "Classes/core/VideoTransition.h"

const platform::ClassInfo& MixerVideo::staticClassInfo()
{
    // No setter writes the active flags, so the dependsOn entries are what links them to their
    // inputs. With a text effect set, changing its assignment from 0 to 2 turns textEffectActive
    // from false to true, although only textEffectAssignment was written.
    static const auto info =
        platform::ClassInfo::describe<MixerVideo>("MixerVideo", platform::Object::staticClassInfo())
            .readOnly(kTransition, &MixerVideo::transition)
            .property(kTextEffect, &MixerVideo::textEffect, &MixerVideo::setTextEffect)
            .property(kTextEffectAssignment, &MixerVideo::textEffectAssignment, &MixerVideo::setTextEffectAssignment)
            .readOnly(kTextEffectActive, &MixerVideo::textEffectActive)
            .property(kImageEffect, &MixerVideo::imageEffect, &MixerVideo::setImageEffect)
            .property(kImageEffectAssignment, &MixerVideo::imageEffectAssignment, &MixerVideo::setImageEffectAssignment)
            .readOnly(kImageEffectActive, &MixerVideo::imageEffectActive)
            .property(kMirrorOnSecondScreen, &MixerVideo::mirrorOnSecondScreen, &MixerVideo::setMirrorOnSecondScreen)
            .property(kShowFullScreen, &MixerVideo::showFullScreen, &MixerVideo::setShowFullScreen)
            .dependsOn(kTextEffectActive, {kTextEffect.name(), kTextEffectAssignment.name()})
            .dependsOn(kImageEffectActive, {kImageEffect.name(), kImageEffectAssignment.name()});
    return info;
}

QB_REGISTER_CLASS(MixerVideo);

MixerVideo::MixerVideo() = default;

MixerVideo::~MixerVideo() = default;

platform::Ref<VideoTransition> MixerVideo::transition() const
{
    // The field is mutable so that this const getter can fill it. No lock guards the check, which
    // therefore relies on main thread use.
    if (!m_transition) m_transition = platform::make<VideoTransition>();
    return m_transition;
}

void MixerVideo::setTextEffect(platform::Ref<platform::Object> effect)
{
    const platform::ChangeNotice notice(*this, kTextEffect);
    m_textEffect = std::move(effect);
}

void MixerVideo::setTextEffectAssignment(std::int32_t assignment)
{
    const platform::ChangeNotice notice(*this, kTextEffectAssignment);
    m_textEffectAssignment = assignment;
}

void MixerVideo::setImageEffect(platform::Ref<platform::Object> effect)
{
    const platform::ChangeNotice notice(*this, kImageEffect);
    m_imageEffect = std::move(effect);
}

void MixerVideo::setImageEffectAssignment(std::int32_t assignment)
{
    const platform::ChangeNotice notice(*this, kImageEffectAssignment);
    m_imageEffectAssignment = assignment;
}

void MixerVideo::setMirrorOnSecondScreen(bool mirror)
{
    const platform::ChangeNotice notice(*this, kMirrorOnSecondScreen);
    m_mirrorOnSecondScreen = mirror;
}

void MixerVideo::setShowFullScreen(bool fullScreen)
{
    const platform::ChangeNotice notice(*this, kShowFullScreen);
    m_showFullScreen = fullScreen;
}
