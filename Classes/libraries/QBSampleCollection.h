#pragma once
#include "Classes/libraries/QBSample.h"

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

/// The samples of one folder: a built-in pack in the bundle's "Samples", or Documents (shown
/// as "My Samples") or one of its subfolders. Every file directly inside with an audio
/// extension (any case) is a sample, in the file browser's order, but the recordings and the
/// file being recorded. Owned by the sample library; main thread.
class QBSampleCollection final : public platform::Object {
    QB_OBJECT(QBSampleCollection)
public:
    static inline const platform::Key kSamples{"samples"};

    QBSampleCollection(const std::string& path = {}, bool isBuiltIn = false);

    /// The folder, its links resolved.
    const std::string& path() const noexcept { return m_path; }
    /// "My Samples" for Documents; the folder's name otherwise, a built-in pack's without the
    /// numbers that order the packs ("1 Essentials" is "Essentials").
    std::string name() const;
    bool isBuiltIn() const noexcept { return m_isBuiltIn; }
    bool isEnabled() const noexcept { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    /// The samples, read on first request; a user collection leaves out the recordings and the
    /// file being recorded as they are at that moment.
    const std::vector<platform::Ref<QBSample>>& samples();
    /// Reads a user collection's folder again, once its list was read: samples whose files are
    /// gone are told as a removal at their places, new files as an insertion, anything else
    /// as a new list; nothing is told when the folder is as it was.
    void refresh();

    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

    /// Whether `name` has one of the audio extensions, compared in lower case.
    static bool hasAudioExtension(const std::string& name);

private:
    std::vector<platform::Ref<QBSample>> readFolder();

    std::string m_path;
    bool m_isBuiltIn;
    bool m_enabled = true;
    std::optional<std::vector<platform::Ref<QBSample>>> m_samples;
};
