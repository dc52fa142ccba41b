function c = characteristic(s)
%CHARACTERISTIC  The characteristic equation of a map of ratings, fitted by
%   least squares, in the form energy-system tools take a sorption machine:
%
%      ddT = t_G - a t_AC + e t_E,   Q_E = s_E ddT + r_E,   Q_G = s_G ddT + r_G
%
%   over the mean temperatures of the circuits through the generator (t_G),
%   the absorber and the condenser (t_AC) and the evaporator (t_E).
%
%   s = kxvlibr.rating('single_effect', 'rating', 'T_hot', H, 'T_cooling', C, ...);
%   c = kxvlibr.characteristic(s)
%
%   s: the result of kxvlibr.rating, of a machine that has a characteristic
%   (its s.characteristic holds the rows); the rows without a result are
%   left out. c holds each field of the C API's kxv_characteristic by its
%   name: a, e, s_E, r_E, s_G, r_G, the residuals' root mean square and
%   largest (rms_E, max_E, rms_G, max_G), the rows fitted and skipped, and
%   reason (0). Rows that do not determine it raise kxvlibr:characteristic
%   with the library's reason. The fit is the C API's
%   kxv_characteristic_fit, as Python's kxvlibr.rating.characteristic.
%
%   See also kxvlibr.rating.
if nargin ~= 1 || ~isstruct(s) || ~isfield(s, 'characteristic')
    error('kxvlibr:arguments', ['kxvlibr.characteristic: takes the result of kxvlibr.rating: ' ...
                                'c = kxvlibr.characteristic(kxvlibr.rating(...))']);
end
rows = struct2cell(s.characteristic);
if numel(rows) ~= 5
    error('kxvlibr:characteristic', ['kxvlibr.characteristic: this machine''s ratings have ' ...
                                     'no characteristic of this form']);
end
rows = cellfun(@(v) v(:), rows, 'UniformOutput', false);
[c, reason] = kxvlibr.rating_machinery('fit', rows{:});
if ~isempty(reason)
    error('kxvlibr:characteristic', '%s', reason);
end
end
