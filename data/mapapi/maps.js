// Vortelan's map script. The program's map page was written for the version-2 API of a map
// vendor that no longer serves it; this script offers the calls that page makes, on Leaflet
// (from the "leaflet" folder beside this file). Tile sources come from the program's
// settings, handed over as window.VortelanMapTiles before the page's scripts run.
//
// Offered: GBrowserIsCompatible, GMap2 (addControl, setMapType, addMapType,
// getCurrentMapType, getBoundsZoomLevel, setCenter, getCenter, getZoom, addOverlay and the
// three enable...Zoom calls), GLatLng (a point with x = longitude and y = latitude),
// GPolyline (getBounds), GLargeMapControl, GMapTypeControl, the four map types, GEvent with
// "click", "zoomend" and "mousemove", and GClientGeocoder (which finds nothing).

(function () {
    'use strict';
    var self = document.currentScript ? document.currentScript.src : '';
    var base = self.replace(/[?#].*$/, '').replace(/[^\/]*$/, '');
    // The folder's name may hold "&" or quotes: it goes into the attributes escaped.
    var folder = base.replace(/[&<>"']/g, function (c) {
        return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
    });
    // Written into the document, these load before the page's own inline script runs.
    document.write('<link rel="stylesheet" href="' + folder + 'leaflet/leaflet.css">');
    document.write('<script src="' + folder + 'leaflet/leaflet.js"><\/script>');
})();

var VortelanMap = (function () {
    'use strict';
    var prepared = false;
    var maxZoom = 18; // of the map, whatever its type

    // Leaflet's points serve as GLatLng: they gain the x and y of the older API.
    function prepare() {
        if (prepared)
            return;
        prepared = true;
        Object.defineProperty(L.LatLng.prototype, 'x', {
            get: function () { return this.lng; }
        });
        Object.defineProperty(L.LatLng.prototype, 'y', {
            get: function () { return this.lat; }
        });
    }

    function escapeHtml(text) {
        return String(text || '').replace(/[&<>"']/g, function (c) {
            return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
        });
    }

    function tileSource(key) {
        var tiles = window.VortelanMapTiles || {};
        var source = tiles[key] || {};
        return source.url ? source : null;
    }

    // maxNativeZoom: the last zoom level the type's tiles are served at; the map zooms on
    // beyond it by scaling up that level.
    function MapType(key, name, maxNativeZoom) {
        this.key_ = key;
        this.name_ = name;
        this.maxNativeZoom_ = maxNativeZoom;
        this.layer_ = undefined;
    }
    // The name in the program's language, when the program gives one.
    MapType.prototype.getName = function () {
        var source = (window.VortelanMapTiles || {})[this.key_] || {};
        return source.name || this.name_;
    };
    // The type's tile layer; null when the settings give it no tile source.
    MapType.prototype.layer = function () {
        if (this.layer_ === undefined) {
            var source = tileSource(this.key_);
            this.layer_ = source ? L.tileLayer(source.url, {
                maxNativeZoom: this.maxNativeZoom_,
                maxZoom: maxZoom,
                subdomains: 'abc',
                attribution: escapeHtml(source.attribution)
            }) : null;
        }
        return this.layer_;
    };

    return {prepare: prepare, MapType: MapType, maxZoom: maxZoom};
})();

var G_NORMAL_MAP = new VortelanMap.MapType('normal', 'Mapa', 19);
var G_PHYSICAL_MAP = new VortelanMap.MapType('physical', 'Relieve', 17);
var G_SATELLITE_MAP = new VortelanMap.MapType('satellite', 'Sat\u00e9lite', 19);
var G_HYBRID_MAP = new VortelanMap.MapType('hybrid', 'H\u00edbrido', 19);

function GBrowserIsCompatible() {
    return typeof L !== 'undefined' && typeof L.map === 'function';
}

function GLatLng(lat, lng) {
    VortelanMap.prepare();
    return L.latLng(Number(lat), Number(lng));
}

function GPolyline(points, color, weight, opacity) {
    VortelanMap.prepare();
    this.layer_ = L.polyline(points || [], {
        color: color || '#0000ff',
        weight: weight || 5,
        opacity: opacity === undefined ? 0.7 : opacity,
        interactive: false
    });
}
GPolyline.prototype.getBounds = function () { return this.layer_.getBounds(); };
GPolyline.prototype.getVertexCount = function () { return this.layer_.getLatLngs().length; };
GPolyline.prototype.getVertex = function (i) { return this.layer_.getLatLngs()[i]; };
// Added once the page's script has set the view, so that the points are projected only once.
GPolyline.prototype.addTo_ = function (map) {
    var layer = this.layer_;
    Promise.resolve().then(function () { layer.addTo(map.map_); });
};

function GLargeMapControl() {}
GLargeMapControl.prototype.addTo_ = function (map) {
    L.control.zoom({position: 'topleft'}).addTo(map.map_);
};

function GMapTypeControl() {}
GMapTypeControl.prototype.addTo_ = function (map) {
    map.typeControl_ = L.control.layers({}, {}, {position: 'topright'}).addTo(map.map_);
    map.types_.forEach(function (type) { map.offerType_(type); });
    VortelanMap.texts.follow(map);
};

function GClientGeocoder() {}
GClientGeocoder.prototype.getLatLng = function (address, callback) {
    if (callback)
        callback(null);
};

// A map wider than the window (the page makes it 103 % wide) would hide the controls of its
// right side: they move in by what is out of view.
function keepRightControlsInView(container) {
    function place() {
        var hidden = Math.max(0, container.getBoundingClientRect().right - window.innerWidth);
        var corners = container.querySelectorAll('.leaflet-right');
        for (var i = 0; i < corners.length; ++i)
            corners[i].style.right = hidden + 'px';
    }
    place();
    window.addEventListener('resize', place);
}

function GMap2(container) {
    VortelanMap.prepare();
    this.map_ = L.map(container, {
        zoomControl: false,
        doubleClickZoom: false,
        scrollWheelZoom: false,
        minZoom: 0,
        maxZoom: VortelanMap.maxZoom
    });
    this.map_.setView([0, 0], 1);
    // Plain text: a link would take the map's own window to another site.
    this.map_.attributionControl.setPrefix('Leaflet');
    keepRightControlsInView(container);
    this.types_ = [];
    this.type_ = null;
    this.typeControl_ = null;
    var map = this;
    this.map_.on('baselayerchange', function (e) {
        map.types_.forEach(function (type) {
            if (type.layer() === e.layer)
                map.type_ = type;
        });
    });
    // A view centred on bounds at their zoom stays fitted to them when the window changes
    // size, until the user moves the map: a page loaded unseen fits the size it is shown at.
    this.fitted_ = null;
    this.askedBounds_ = null;
    this.placing_ = false;
    this.map_.on('movestart zoomstart', function () {
        if (!map.placing_)
            map.fitted_ = null;
    });
    this.map_.on('resize', function () {
        if (map.fitted_)
            map.place_(map.fitted_.getCenter(), map.map_.getBoundsZoom(map.fitted_));
    });
}
GMap2.prototype.place_ = function (point, zoom) {
    this.placing_ = true;
    try {
        this.map_.setView(point, zoom, {animate: false});
    } finally {
        this.placing_ = false;
    }
};
GMap2.prototype.addControl = function (control) { control.addTo_(this); };
GMap2.prototype.offerType_ = function (type) {
    if (this.typeControl_ && type.layer())
        this.typeControl_.addBaseLayer(type.layer(), type.getName());
};
GMap2.prototype.addMapType = function (type) {
    if (this.types_.indexOf(type) >= 0)
        return;
    this.types_.push(type);
    this.offerType_(type);
};
GMap2.prototype.setMapType = function (type) {
    if (this.type_ && this.type_.layer())
        this.map_.removeLayer(this.type_.layer());
    this.type_ = type;
    if (type.layer())
        type.layer().addTo(this.map_);
};
GMap2.prototype.getCurrentMapType = function () {
    return this.type_ || G_NORMAL_MAP;
};
GMap2.prototype.getBoundsZoomLevel = function (bounds) {
    this.askedBounds_ = bounds;
    return this.map_.getBoundsZoom(bounds);
};
GMap2.prototype.setCenter = function (point, zoom) {
    var to = zoom === undefined ? this.map_.getZoom() : zoom;
    var bounds = this.askedBounds_;
    this.place_(point, to);
    this.fitted_ = bounds && L.latLng(point).equals(bounds.getCenter()) &&
        to === this.map_.getBoundsZoom(bounds) ? bounds : null;
};
GMap2.prototype.getCenter = function () { return this.map_.getCenter(); };
GMap2.prototype.getZoom = function () { return this.map_.getZoom(); };
GMap2.prototype.addOverlay = function (overlay) { overlay.addTo_(this); };
GMap2.prototype.enableDoubleClickZoom = function () { this.map_.doubleClickZoom.enable(); };
GMap2.prototype.enableScrollWheelZoom = function () { this.map_.scrollWheelZoom.enable(); };
GMap2.prototype.enableContinuousZoom = function () {}; // Leaflet always animates its zoom

var GEvent = {
    addListener: function (source, name, handler) {
        var map = source.map_;
        if (!map)
            return null;
        if (name === 'click') {
            map.on('click', function (e) { handler.call(source, null, e.latlng); });
        } else if (name === 'zoomend') {
            var from = map.getZoom();
            map.on('zoomstart', function () { from = map.getZoom(); });
            map.on('zoomend', function () { handler.call(source, from, map.getZoom()); });
        } else if (name === 'mousemove') {
            map.on('mousemove', function (e) { handler.call(source, e.latlng); });
        } else {
            map.on(name, function () { handler.apply(source, arguments); });
        }
        return {source: source, name: name};
    }
};

// The texts of the map's type control in the program's language (window.VortelanMapTexts and
// the types' names). When the language changes, the program hands them over again and calls
// retranslate: the control shows them without the page being loaded again.
VortelanMap.texts = (function () {
    'use strict';
    var maps = [];

    function showTooltip(map) {
        var layers = (window.VortelanMapTexts || {}).layers;
        var toggle = map.typeControl_.getContainer().querySelector('.leaflet-control-layers-toggle');
        if (layers && toggle)
            toggle.title = layers;
    }

    return {
        follow: function (map) {
            maps.push(map);
            showTooltip(map);
        },
        retranslate: function () {
            maps.forEach(function (map) {
                showTooltip(map);
                // Offered again in their order, under their new names.
                map.types_.forEach(function (type) {
                    if (type.layer())
                        map.typeControl_.removeLayer(type.layer());
                });
                map.types_.forEach(function (type) { map.offerType_(type); });
            });
        }
    };
})();
