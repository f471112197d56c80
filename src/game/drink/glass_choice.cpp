/*
 * Stores the chosen glass and calls each registered callback during the choice itself, skipping
 * those whose owner's life token has expired.
 */
#include "game/drink/glass_choice.h"

#include "engine/core/engine.h"

GlassChoice& GlassChoice::of(const eng::Engine& engine) { return engine.held<GlassChoice>(); }

// The fallback is static because a reference to it is returned.
const std::string& GlassChoice::name() const {
    static const std::string none = "none";
    return picture_.valid() ? picture_.name() : none;
}

// Number and picture are set or emptied together: (5, empty picture) and (kNone, valid picture)
// both end as no glass.
void GlassChoice::choose(int number, const eng::Sprite& picture) {
    number_ = picture.valid() ? number : kNone;
    picture_ = number_ == kNone ? eng::Sprite{} : picture;
    // A listener may add another while it is told: walk by index over the ones there now.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i)
        if (!listeners_[i].life.expired()) listeners_[i].changed(*this);
    // Entries of dead owners stay in the list until a choice reaches this point.
    std::erase_if(listeners_, [](const Listener& l) { return l.life.expired(); });
}

void GlassChoice::listen(const eng::Object& owner, std::function<void(const GlassChoice&)> changed) {
    listeners_.push_back({owner.lifeToken(), std::move(changed)});
}
